// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/status/WindowGeometry.h"

namespace vexel {
namespace {

// Checks which of two window sizes a screen gets, and how a stored pair of numbers becomes a
// window position or none.
TEST(WindowGeometry, SizeFollowsTheScreen) {
    struct Case {
        int cx, cy, width, height;
    };
    // Width and height are judged together: 1366x768 and 1280x800 get the small window, but
    // 1366x800 and 1280x960 the large one.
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
    // The first argument is the top and the second the left. A top of -1 means no position, while
    // a left of -1 or -20 is kept as it is.
    EXPECT_FALSE(storedWindowPosition(-1, 200).has_value());
    const auto missingLeft = storedWindowPosition(10, -1);
    ASSERT_TRUE(missingLeft);
    EXPECT_EQ(missingLeft->left, -1);
    EXPECT_EQ(missingLeft->top, 10);
    const auto zero = storedWindowPosition(0, -20);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->left, -20);
}

}  // namespace
}  // namespace vexel
