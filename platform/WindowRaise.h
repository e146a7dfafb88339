// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <sys/types.h>

namespace vexel {

// Shows the top-level X11 window titled `title` that belongs to process `owner`
// normally and asks the window manager to bring it to the front. False when no
// such window exists or there is no X11 display; under Wayland nothing is done.
bool raiseWindow(const std::string& title, pid_t owner);

}  // namespace vexel
