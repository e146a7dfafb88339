// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "core/status/MenuEntries.h"
#include "gui/MainMenu.h"

namespace vexel {

class FloatingWindowLook;
class Preferences;

// The small floating speed window: frameless, always on top, no taskbar entry,
// rounded corners. It only shows and reports: it is dragged with the left
// button; a double click asks for the front-end, a right click opens the
// program's menu and Alt+Space the window menu with the about entry. Files and
// links dropped on it are reported to be added at once.
class FloatingWindow : public QWidget {
    Q_OBJECT

public:
    FloatingWindow();
    ~FloatingWindow() override;

    // Thread: any thread; the text is carried to the user-interface thread,
    // which keeps it and repaints.
    void showSpeedText(const std::string& text);
    QString speedText() const;
    // Thread: any thread. While the engine is offline the window says so in
    // place of the speed.
    void showEngineOffline(bool offline);
    QString offlineText() const;

    // The choice to keep the window shown (Preference::ShowFloatingWindow):
    // while false the window hides whenever it would paint.
    bool staysShown() const { return m_staysShown; }
    void setStaysShown(bool shown) { m_staysShown = shown; }
    // Hides or shows the window and writes the choice through `preferences`.
    void toggleShown(Preferences& preferences);
    // Asked before the window hides itself (a minimize, the menu's hide entry):
    // without a tray, a hidden window would leave nothing on screen.
    void setHideAllowed(std::function<bool()> allowed) { m_hideAllowed = std::move(allowed); }
    bool hideAllowed() const { return m_hideAllowed(); }
    // Shows the window if it was hidden, stores that choice, and raises it.
    void showAndRaise(Preferences& preferences);
    // The size from the primary screen, and the position stored in
    // `preferences` where the window system lets the program place it.
    void placeOnScreen(const Preferences& preferences);

    // The engines the menu offers, "This computer" first; with one only, the
    // menu has no engine submenu.
    void setEngines(std::vector<MenuEngine> engines) { m_engines = std::move(engines); }
    // How many downloads run, for the menu's downloads entry.
    void setActiveDownloads(int count) { m_activeDownloads = count; }
    // Whether the limited speeds are on by hand, ticked in the menu.
    void setSpeedLimited(bool limited) { m_speedLimited = limited; }
    // What the schedules change next ("The queue opens at 22:00"), a line of
    // the tooltip; empty when nothing is planned.
    void setScheduleNote(const QString& note);
    // Every engine's speed and state, one per line, shown in the tooltip.
    // User-interface thread only.
    void setEngineSummary(const QString& summary);
    // Shows the menu at the cursor; a choice is sent as commandChosen, an
    // engine as engineChosen.
    void showMenu();
    // The menu opened by a key: at `at`, under the window.
    void showMenuAt(const QPoint& at);

signals:
    void frontEndRequested();
    void commandChosen(vexel::MenuCommand command);
    void engineChosen(int index);
    void aboutRequested();
    // The window was closed (by the window manager or a shortcut).
    void closeRequested();
    // Files (as paths) or links were dropped on the window, one per line.
    void linksDropped(const QStringList& lines);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showWindowMenu();
    void updateToolTip();
    // Screen readers name the window with its speed.
    void updateAccessibleName();
    // Built at first use, after start-up has chosen the language.
    FloatingWindowLook& look();

    std::unique_ptr<FloatingWindowLook> m_look;
    bool m_staysShown = true;
    std::function<bool()> m_hideAllowed = [] { return true; };
    // Set while the window is dragged by hand because the window system
    // cannot move it.
    std::optional<QPoint> m_dragOffset;
    std::vector<MenuEngine> m_engines;
    int m_activeDownloads = 0;
    bool m_speedLimited = false;
    QString m_scheduleNote;
    QString m_engineSummary;
};

}  // namespace vexel
