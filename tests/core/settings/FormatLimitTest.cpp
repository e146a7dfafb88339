// SPDX-License-Identifier: MIT
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/settings/FormatLimit.h"
#include "core/settings/SpeedItems.h"

namespace vexel {
namespace {

// Tables check how byte counts from the engine become dialog limits, and how those limits map to
// the items of the speed list and back.
TEST(FormatLimit, EngineLimitsAsDialogLimits) {
    // Units are cut down, not rounded: 1572864 is 1.5M and gives 1M, and 1000 gives 0K. Reading
    // skips leading spaces and stops at the first other character. 1024M and a number beyond 32
    // bits both give 0.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},        {"131072", "128K"},   {"1048576", "1M"},     {"1572864", "1M"},
        {"8388608", "8M"}, {"1000", "0K"},       {"1073741824", "0"},   {"no digits", "0"},
        {"", "0"},         {"  307200", "300K"}, {"524288abc", "512K"}, {"99999999999", "0"},
    };
    for (const auto& [engine, dialog] : cases) {
        EXPECT_EQ(FormatLimit(engine), dialog) << engine;
    }
}

TEST(SpeedItems, LimitSelectsItem) {
    // Matching ignores case, and a limit that is not in the list, such as 300K, selects no item.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0}, {"1M", 4}, {"128K", 1}, {"8m", 7}, {"300K", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [limit, item] : cases) {
        EXPECT_EQ(speedItemForLimit(limit), item) << limit;
    }
}

TEST(SpeedItems, ItemGivesLimitAndTypedTextGivesNone) {
    // Only the item's full text counts: "1M" is a limit, not an item, so it gives none.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"NO", "0"},          {"512KB/s", "512K"},    {"1MB/s", "1M"},
        {"8mb/s", "8M"},      {"300K", std::nullopt}, {"", std::nullopt},
        {"1M", std::nullopt},
    };
    for (const auto& [item, limit] : cases) {
        EXPECT_EQ(limitForSpeedItem(item), limit) << item;
    }
}

}  // namespace
}  // namespace vexel
