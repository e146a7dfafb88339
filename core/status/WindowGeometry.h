// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace vexel {

struct WindowSize {
    int width;
    int height;
};

struct WindowPosition {
    int left;
    int top;
};

// The floating window's size for a primary screen of the given resolution:
// smaller on the common laptop screens.
WindowSize floatingWindowSize(int screenWidth, int screenHeight);

// The stored position: nothing when `windowtop` is negative (the window keeps
// its place), otherwise (`windowleft`, `windowtop`) even when `windowleft` is
// missing and so -1.
std::optional<WindowPosition> storedWindowPosition(int windowTop, int windowLeft);

}  // namespace vexel
