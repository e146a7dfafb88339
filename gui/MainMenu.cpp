// SPDX-License-Identifier: MIT
#include "gui/MainMenu.h"

#include <QActionGroup>
#include <QFontMetrics>
#include <QMenu>
#include <QVariant>

#include "base/Translator.h"

namespace vexel {

namespace {

// A property set on the engine actions alone, by which runMainMenu() tells them from the other
// entries.
const char* const kEngineIndex = "engineIndex";

// About this many average characters of a name are shown; a wider one is
// cut in the middle, where two similar names differ least often.
constexpr int kEngineNameChars = 40;

// The name is cut before its "&" is doubled. The other way round, the doubled marks would count
// towards the width and the cut could split a pair. "R&D" becomes "R&&D", which the menu shows as
// "R&D".
QString menuText(const QString& name, const QFontMetrics& metrics) {
    const QString shown =
        metrics.elidedText(name, Qt::ElideMiddle, kEngineNameChars * metrics.averageCharWidth());
    // A name's "&" is shown, not taken as a shortcut mark.
    return QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// All engine actions carry the same command, SwitchEngine; the property holds the position in
// `engines`, so the list's order must still be the same when the choice is acted on. The action
// group is exclusive by default, so ticking one engine unticks the others, and it is deleted with
// the submenu.
void addEngineMenu(QMenu& menu, const std::vector<MenuEngine>& engines) {
    QMenu* submenu = menu.addMenu(QString::fromStdString(translate("menu_engine")));
    auto* group = new QActionGroup(submenu);
    const QFontMetrics metrics = submenu->fontMetrics();
    for (std::size_t index = 0; index < engines.size(); ++index) {
        QAction* action = submenu->addAction(menuText(engines[index].name, metrics));
        action->setCheckable(true);
        action->setChecked(engines[index].current);
        action->setActionGroup(group);
        action->setData(static_cast<int>(MenuCommand::SwitchEngine));
        action->setProperty(kEngineIndex, static_cast<int>(index));
    }
    menu.addSeparator();
}

bool remoteIsCurrent(const std::vector<MenuEngine>& engines) {
    // Starts at 1 because the first engine is this computer's; an empty list or a single engine
    // gives false.
    for (std::size_t index = 1; index < engines.size(); ++index) {
        if (engines[index].current) {
            return true;
        }
    }
    return false;
}

// With 3 active downloads the downloads entry uses the text with a place for the number; with 0 it
// falls back to its plain text.
QString entryText(const MenuEntry& entry, int activeDownloads) {
    if (entry.command == MenuCommand::ShowDownloads && activeDownloads > 0) {
        return QString::fromStdString(translate("menu_downloads_active")).arg(activeDownloads);
    }
    return QString::fromStdString(translate(entry.textKey));
}

void addSpeedLimitEntry(QMenu& menu, bool limited) {
    QAction* action = menu.addAction(QString::fromStdString(translate("menu_speed_limited")));
    action->setCheckable(true);
    action->setChecked(limited);
    action->setData(static_cast<int>(MenuCommand::ToggleSpeedLimit));
}

}  // namespace

// The returned pointer owns the menu and must be let go before `parent` is destroyed, since Qt
// deletes a widget's children with it.
std::unique_ptr<QMenu> buildMainMenu(const MenuState& state, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    if (state.engines.size() > 1) {
        addEngineMenu(*menu, state.engines);
    }
    for (const MenuEntry& entry : menuEntries(state.windowShown)) {
        QAction* action = menu->addAction(entryText(entry, state.activeDownloads));
        action->setData(static_cast<int>(entry.command));
        // Only hiding is blocked: while the window is hidden the same entry shows it again and
        // stays enabled whatever canHide says.
        if (entry.command == MenuCommand::ShowHideWindow && state.windowShown && !state.canHide) {
            action->setEnabled(false);
        }
        if (entry.command == MenuCommand::OpenFolder && remoteIsCurrent(state.engines)) {
            action->setEnabled(false);
        }
        // This entry is not among menuEntries(); its place follows from being added right after
        // the add entry in the loop.
        if (entry.command == MenuCommand::AddDownload) {
            addSpeedLimitEntry(*menu, state.speedLimited);
        }
    }
    return menu;
}

std::optional<MenuChoice> runMainMenu(const MenuState& state, const QPoint& at, QWidget* parent) {
    // The chosen action belongs to the menu, so the menu has to live until the data and the
    // property have been read.
    const auto menu = buildMainMenu(state, parent);
    const QAction* chosen = menu->exec(at);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    // An action without the property gives an invalid variant and so engine -1. Picking the second
    // engine in the submenu gives SwitchEngine with engine 1.
    const QVariant engine = chosen->property(kEngineIndex);
    return MenuChoice{static_cast<MenuCommand>(chosen->data().toInt()),
                      engine.isValid() ? engine.toInt() : -1};
}

}  // namespace vexel
