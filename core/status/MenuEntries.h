// SPDX-License-Identifier: MIT
#pragma once

#include <array>

namespace vexel {

// The commands of the program's menu, with the numbers they have always had.
enum class MenuCommand {
    Exit = 2,
    OpenFolder = 1129,
    UseTips = 1130,
    AddDownload = 1131,
    Config = 1132,
    Widget = 2036,
    ResourceNav = 2037,
    // Only from the engine submenu, shown when engines of other machines are
    // kept.
    SwitchEngine = 2038,
};

struct MenuEntry {
    const char* textKey;
    MenuCommand command;
};

// The seven items of the menu in their order; the widget item offers hiding
// while the floating window is shown and showing while it is hidden.
std::array<MenuEntry, 7> menuEntries(bool showWidget);

}  // namespace vexel
