// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/status/WindowGeometry.h"

namespace vexel {
namespace {

// Checks the geometry of the floating window in three steps: its size for a given screen, the
// reading of a stored position, and the final place on the screens present. The expected values
// are written out by hand or as short sums, so a changed margin or size limit shows up here as a
// failed row.
TEST(WindowGeometry, SizeFollowsTheScreen) {
    struct Case {
        int cx, cy, width, height;
    };
    // Neither dimension decides alone: 1280x800 is small but 1366x800 is large, and 1366x768 is
    // small but 1366x800 is large.
    const Case cases[] = {
        {1366, 768, 130, 32}, {1360, 768, 130, 32},  {1280, 800, 130, 32}, {1280, 768, 130, 32},
        {1280, 720, 130, 32}, {1280, 600, 130, 32},  {1366, 800, 136, 34}, {1280, 1024, 136, 34},
        {1280, 960, 136, 34}, {1920, 1080, 136, 34}, {1440, 900, 136, 34}, {2560, 1440, 136, 34},
    };
    for (const auto& c : cases) {
        const auto size = floatingWindowSize(c.cx, c.cy);
        EXPECT_EQ(size.width, c.width) << c.cx << "x" << c.cy;
        EXPECT_EQ(size.height, c.height) << c.cx << "x" << c.cy;
    }
}

TEST(WindowGeometry, StoredPosition) {
    // The first argument is the top and the second the left. A top of -1 means nothing is stored,
    // but a left of -1 is an ordinary coordinate, as the next case shows.
    EXPECT_FALSE(storedWindowPosition(-1, 200).has_value());
    const auto missingLeft = storedWindowPosition(10, -1);
    ASSERT_TRUE(missingLeft);
    EXPECT_EQ(missingLeft->left, -1);
    EXPECT_EQ(missingLeft->top, 10);
    const auto zero = storedWindowPosition(0, -20);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->left, -20);
}

TEST(WindowGeometry, PlaceIsTheTopRightCornerOrAStoredPlaceStillOnAScreen) {
    const WindowSize size{130, 32};
    // Two monitors side by side; the primary's free area is below a 30 px panel.
    const std::vector<ScreenArea> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const ScreenArea primary{0, 30, 1920, 1050};
    const struct {
        const char* what;
        std::optional<WindowPosition> stored;
        std::vector<ScreenArea> screens;
        // With a 130x32 window the corner case gives left 1766 and top 54. Off-screen places are
        // pulled back just far enough to fit: 2500 becomes 1790 and 5000 becomes 1048. The last
        // row ends at top 30, under the panel, not at 0.
        int left, top;
    } kCases[] = {
        {"nothing stored", std::nullopt, screens, 1920 - 130 - 24, 30 + 24},
        {"stored on the primary", WindowPosition{70, 40}, screens, 70, 40},
        {"stored a little off the edge", WindowPosition{-1, 0}, screens, -1, 0},
        {"stored on the second monitor", WindowPosition{2500, 900}, screens, 2500, 900},
        {"the second monitor unplugged", WindowPosition{2500, 900}, {screens[0]}, 1920 - 130, 900},
        {"far below every screen", WindowPosition{300, 5000}, screens, 300, 1080 - 32},
        {"far above and left", WindowPosition{-900, -900}, screens, 0, 30},
    };
    for (const auto& c : kCases) {
        const WindowPosition place = floatingWindowPlace(c.stored, size, c.screens, primary);
        EXPECT_EQ(place.left, c.left) << c.what;
        EXPECT_EQ(place.top, c.top) << c.what;
    }
}

}  // namespace
}  // namespace vexel
