// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>

namespace vexel {

// The program's sign: a down arrow over a bar, on a 32 × 32 square, to be
// scaled into the picture that shows it.
QPainterPath downloadArrow();

}  // namespace vexel
