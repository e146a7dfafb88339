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

// The program's menu, built anew for every showing with the texts of the
// chosen language; each action carries its command number as data. Without
// `canHide` the entry that hides the floating window is disabled. With more
// than one engine, a submenu switches between them; while an engine on
// another machine is the current one, the download folder entry (a folder of
// this computer) is disabled. The downloads entry tells how many run.
std::unique_ptr<QMenu> buildMainMenu(bool windowShown, bool canHide = true,
                                     QWidget* parent = nullptr,
                                     const std::vector<MenuEngine>& engines = {},
                                     int activeDownloads = 0);

// Shows the menu at `at` and waits for the choice; nothing when it was closed
// without one. User-interface thread only.
std::optional<MenuChoice> runMainMenu(bool windowShown, bool canHide, const QPoint& at,
                                      QWidget* parent, const std::vector<MenuEngine>& engines,
                                      int activeDownloads);

}  // namespace vexel
