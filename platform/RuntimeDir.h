// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The program's private runtime folder: $XDG_RUNTIME_DIR/vexel, or a folder of
// this user's under /tmp when the variable is unset. Created with mode 0700;
// empty when it cannot be made private.
std::string runtimeDir();

}  // namespace vexel
