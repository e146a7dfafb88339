// SPDX-License-Identifier: MIT
#include "core/status/WindowGeometry.h"

namespace vexel {

// Picks the floating window's size by exact screen resolution and decides whether a stored
// position counts. A near miss such as 1366 by 800 gets the larger size.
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
    // The parameters come top first but the struct holds left first, so the order is swapped here.
    return WindowPosition{windowLeft, windowTop};
}

}  // namespace vexel
