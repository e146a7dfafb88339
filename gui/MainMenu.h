// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include <QPoint>

#include "core/status/MenuEntries.h"

class QMenu;
class QWidget;

namespace vexel {

// The program's menu, built anew for every showing with the texts of the
// chosen language; each action carries its command number as data. Without
// `canHide` the entry that hides the floating window is disabled.
std::unique_ptr<QMenu> buildMainMenu(bool showWidget, bool canHide = true,
                                     QWidget* parent = nullptr);

// Shows the menu at `at` and waits for the choice; nothing when it was closed
// without one. User-interface thread only.
std::optional<MenuCommand> runMainMenu(bool showWidget, bool canHide, const QPoint& at,
                                       QWidget* parent);

}  // namespace vexel
