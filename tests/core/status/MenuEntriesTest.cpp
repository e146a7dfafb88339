// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status/MenuEntries.h"

namespace vexel {
namespace {

// Turns the menu into pairs of text key and command number, so that one comparison covers its
// content and its order for both states of the widget.
std::vector<std::pair<std::string, int>> items(bool showWidget) {
    std::vector<std::pair<std::string, int>> listed;
    for (const MenuEntry& entry : menuEntries(showWidget)) {
        listed.emplace_back(entry.textKey, static_cast<int>(entry.command));
    }
    return listed;
}

TEST(MenuEntries, SevenItemsInOrderWithTheWidgetItemByState) {
    // The command numbers are written out here, so a renumbered command fails the test even if its
    // name stays.
    const std::vector<std::pair<std::string, int>> shown{{"add_download", 1131},
                                                         {"open_folder", 1129},
                                                         {"resource_nav", 2037},
                                                         {"config", 1132},
                                                         {"hide_widget", 2036},
                                                         {"use_tips", 1130},
                                                         {"exit", 2}};
    EXPECT_EQ(items(true), shown);
    auto hidden = shown;
    // Entry 4, counted from zero, is the widget item. Only its text changes with the state;
    // command 2036 serves both.
    hidden[4].first = "show_widget";
    EXPECT_EQ(items(false), hidden);
}

}  // namespace
}  // namespace vexel
