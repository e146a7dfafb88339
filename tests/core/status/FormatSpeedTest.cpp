// SPDX-License-Identifier: MIT
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "core/status/FormatSpeed.h"

namespace vexel {
namespace {

// Pins the speed texts at the borders where the unit, the number of decimals or the padding
// changes, up to the speeds that give no text.
TEST(FormatSpeed, GivesTheWholeTableOfTexts) {
    // A unit is left above 1000, not at 1024: 1001 / 1024 gives 0.98KB/s. 10239 still has two
    // decimals, 10240 has one. The spaces are part of the text, and 1024 GB and above give an
    // empty one.
    constexpr std::array<std::pair<std::uint64_t, std::string_view>, 21> cases{{
        {0, "  0B/s  "},
        {10, "  10B/s  "},
        {11, " 11B/s "},
        {100, " 100B/s "},
        {101, "101B/s"},
        {1000, "1000B/s"},
        {1001, "0.98KB/s"},
        {1024, "1.00KB/s"},
        {10239, "10.00KB/s"},
        {10240, "10.0KB/s"},
        {100 * 1024 - 1, "100.0KB/s"},
        {102400, " 100KB/s"},
        {1000 * 1024 - 1, " 1000KB/s"},
        {1024000, "0.98MB/s"},
        {10485760, "10.0MB/s"},
        {104857600, " 100MB/s"},
        {1000ULL * 1024 * 1024, "0.98GB/s"},
        {2147483647, "2.00GB/s"},
        {1099511627775ULL, "1024.00GB/s"},
        {1099511627776ULL, ""},
        {UINT64_MAX, ""},
    }};
    for (const auto& [speed, text] : cases) {
        EXPECT_EQ(FormatSpeed(speed), text) << speed;
    }
}

}  // namespace
}  // namespace vexel
