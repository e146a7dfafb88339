// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QString>

#include "core/status/MenuEntries.h"

class QMenu;
class QWidget;

namespace vexel {

// An engine the menu offers to switch to; the first is always this computer's.
struct MenuEngine {
    QString name;
    bool current = false;
};

// What was chosen: a command, or with SwitchEngine the engine's index.
struct MenuChoice {
    MenuCommand command;
    int engine = -1;
};

// What the menu shows besides its fixed entries.
struct MenuState {
    bool windowShown = true;
    // Without it the entry that hides the floating window is disabled.
    bool canHide = true;
    // With more than one, a submenu switches between them.
    std::vector<MenuEngine> engines{};
    int activeDownloads = 0;
    // The limited speeds are switched on by hand (the plan may switch them on
    // besides, as the tooltip tells).
    bool speedLimited = false;
};

// The program's menu, built anew for every showing with the texts of the
// chosen language; each action carries its command number as data. While an
// engine on another machine is the current one, the download folder entry (a
// folder of this computer) is disabled. The downloads entry tells how many
// run; the limited speeds' entry, after the add entry, is ticked while they
// are on by hand.
std::unique_ptr<QMenu> buildMainMenu(const MenuState& state = {}, QWidget* parent = nullptr);

// Shows the menu at `at` and waits for the choice; nothing when it was closed
// without one. User-interface thread only.
std::optional<MenuChoice> runMainMenu(const MenuState& state, const QPoint& at, QWidget* parent);

}  // namespace vexel
