// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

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

struct ScreenArea {
    int left;
    int top;
    int width;
    int height;
};

// How far inside its screen's free area the floating window first stands.
inline constexpr int kFloatingWindowMargin = 24;

// Where the floating window goes. A stored position holds while the window's
// centre is on one of `screens` (a monitor unplugged since leaves it on none:
// it is then brought inside `primary`). With none stored, the top-right
// corner of `primary`, a margin inside. `primary` is the free area of the
// primary screen (without the desktop's panels).
WindowPosition floatingWindowPlace(std::optional<WindowPosition> stored, WindowSize size,
                                   const std::vector<ScreenArea>& screens,
                                   const ScreenArea& primary);

}  // namespace vexel
