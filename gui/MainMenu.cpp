// SPDX-License-Identifier: MIT
#include "gui/MainMenu.h"

#include <QMenu>

#include "base/Translator.h"

namespace vexel {

std::unique_ptr<QMenu> buildMainMenu(bool showWidget, bool canHide, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    for (const MenuEntry& entry : menuEntries(showWidget)) {
        QAction* action = menu->addAction(QString::fromStdString(translate(entry.textKey)));
        action->setData(static_cast<int>(entry.command));
        if (entry.command == MenuCommand::Widget && showWidget && !canHide) {
            action->setEnabled(false);
        }
    }
    return menu;
}

std::optional<MenuCommand> runMainMenu(bool showWidget, bool canHide, const QPoint& at,
                                       QWidget* parent) {
    const auto menu = buildMainMenu(showWidget, canHide, parent);
    const QAction* chosen = menu->exec(at);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    return static_cast<MenuCommand>(chosen->data().toInt());
}

}  // namespace vexel
