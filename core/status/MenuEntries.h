// SPDX-License-Identifier: MIT
#pragma once

#include <array>

namespace vexel {

// The commands of the program's menu. Their values live only in this run's
// menu actions; nothing stores or sends them.
enum class MenuCommand {
    Exit,
    OpenFolder,
    UseTips,
    AddDownload,
    Config,
    ShowHideWindow,
    ResourceNav,
    // Vexel's own downloads window, or the web front-end when one is installed.
    ShowDownloads,
    // The limited pair of speed limits on or off by hand; an entry of its
    // own beside the fixed ones, as it is ticked.
    ToggleSpeedLimit,
    // Only from the engine submenu, shown when engines of other machines are
    // kept.
    SwitchEngine,
};

struct MenuEntry {
    const char* textKey;
    MenuCommand command;
};

// The eight items of the menu in their order, the downloads first; the
// show-or-hide item offers hiding while the floating window is shown and
// showing while it is hidden.
std::array<MenuEntry, 8> menuEntries(bool windowShown);

}  // namespace vexel
