// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Under a Wayland session with XWayland, and no platform chosen by the user,
// chooses Qt's X11 platform: only there does the floating window keep its
// stored position and stay on top. Call before the QApplication is made; true
// when it chose.
bool preferXWayland();

}  // namespace vexel
