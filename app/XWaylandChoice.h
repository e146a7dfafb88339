// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Under a Wayland session with XWayland, and no platform chosen by the user,
// chooses Qt's X11 platform: only there does the floating window keep its
// stored position and stay on top. Call before the QApplication is made; true
// when it chose.
bool preferXWayland();

// Whether the program runs natively on Wayland, where the compositor places
// windows and a program cannot. After the QApplication is made.
bool runsNativelyOnWayland();

}  // namespace vexel
