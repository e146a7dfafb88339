// SPDX-License-Identifier: MIT
#pragma once

#include "base/ProjectPages.h"

namespace vexel {

// Shows the page in the user's browser; the outcome is not examined.
void openProjectPage(ProjectPage page);

}  // namespace vexel
