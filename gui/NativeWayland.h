// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Whether the program runs natively on Wayland, where the compositor places
// and moves windows and a program cannot. After the QApplication is made.
bool runsNativelyOnWayland();

}  // namespace vexel
