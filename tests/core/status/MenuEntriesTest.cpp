// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status/MenuEntries.h"

namespace vexel {
namespace {

// Checks the full menu for both window states by reducing the entries to pairs of text key and
// command, which gtest can compare as whole lists, so a missing, extra or reordered item fails
// too.
std::vector<std::pair<std::string, MenuCommand>> items(bool windowShown) {
    std::vector<std::pair<std::string, MenuCommand>> listed;
    for (const MenuEntry& entry : menuEntries(windowShown)) {
        listed.emplace_back(entry.textKey, entry.command);
    }
    return listed;
}

TEST(MenuEntries, EightItemsInOrderWithTheWindowItemByState) {
    const std::vector<std::pair<std::string, MenuCommand>> shown{
        {"menu_downloads", MenuCommand::ShowDownloads},
        {"add_download", MenuCommand::AddDownload},
        {"open_folder", MenuCommand::OpenFolder},
        {"resource_nav", MenuCommand::ResourceNav},
        {"config", MenuCommand::Config},
        {"hide_widget", MenuCommand::ShowHideWindow},
        {"use_tips", MenuCommand::UseTips},
        {"exit", MenuCommand::Exit}};
    EXPECT_EQ(items(true), shown);
    auto hidden = shown;
    // Index 5 is the show/hide row: its text key changes with the window state, while its command
    // stays ShowHideWindow.
    hidden[5].first = "show_widget";
    EXPECT_EQ(items(false), hidden);
}

}  // namespace
}  // namespace vexel
