// SPDX-License-Identifier: MIT
#include "core/status/WindowGeometry.h"

namespace vexel {

// Works out the floating window's size and place by plain arithmetic on screen numbers. The size
// follows from the resolution alone; a stored position is then tested against the screens with
// that size.
WindowSize floatingWindowSize(int screenWidth, int screenHeight) {
    const bool wide768 = (screenWidth == 1366 || screenWidth == 1360) && screenHeight == 768;
    const bool laptop1280 = screenWidth == 1280 && (screenHeight == 800 || screenHeight == 768 ||
                                                    screenHeight == 720 || screenHeight == 600);
    if (wide768 || laptop1280) {
        return {130, 32};
    }
    return {136, 34};
}

std::optional<WindowPosition> storedWindowPosition(int windowTop, int windowLeft) {
    if (windowTop < 0) {
        return std::nullopt;
    }
    return WindowPosition{windowLeft, windowTop};
}

namespace {

// The right and bottom edges are outside, so side-by-side screens never both claim a point: from
// left 0 with width 1920, x 1919 is held and 1920 is not.
bool holds(const ScreenArea& area, int x, int y) {
    return x >= area.left && x < area.left + area.width && y >= area.top &&
           y < area.top + area.height;
}

// Low is tested first, so a window larger than the area, which makes high less than low, is never
// placed beyond high and low both.
int clamped(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

WindowPosition floatingWindowPlace(std::optional<WindowPosition> stored, WindowSize size,
                                   const std::vector<ScreenArea>& screens,
                                   const ScreenArea& primary) {
    if (!stored) {
        // A 136 wide window on a 1920 wide area from 0 gets left 1920 - 136 - 24 = 1760.
        return {primary.left + primary.width - size.width - kFloatingWindowMargin,
                primary.top + kFloatingWindowMargin};
    }
    for (const ScreenArea& screen : screens) {
        if (holds(screen, stored->left + size.width / 2, stored->top + size.height / 2)) {
            return *stored;
        }
    }
    return {clamped(stored->left, primary.left, primary.left + primary.width - size.width),
            clamped(stored->top, primary.top, primary.top + primary.height - size.height)};
}

}  // namespace vexel
