// SPDX-License-Identifier: MIT
#include "gui/FloatingWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QWindow>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/settings/Preferences.h"
#include "core/status/WindowGeometry.h"
#include "gui/DroppedLinks.h"
#include "gui/FloatingWindowLook.h"
#include "gui/MainMenu.h"
#include "gui/NativeWayland.h"

namespace vexel {

// Shows the speed in a small frameless window and turns mouse, key and drop input into signals,
// leaving the actions to whoever is connected. Speed and offline texts may come from other
// threads: they are queued to the window's own thread, stored in the lazily built look, and
// painted from there. The tooltip is put together from the offline text, the engine summary and
// the schedule note, and is rebuilt when one of them changes. Whether the window is on screen
// depends on m_staysShown, the user's choice, which toggleShown() also stores; a minimize hides
// the window without touching that choice.
FloatingWindow::FloatingWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Vexel"));
    setAcceptDrops(true);
    // The window has no frame and so no window menu; Alt+Space, the key that
    // opens one, offers its about entry.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(shortcut, &QShortcut::activated, this, &FloatingWindow::showWindowMenu);
    // The keys that open a context menu open the program's menu, under the
    // window as a keyboard user expects it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this] { showMenuAt(mapToGlobal(QPoint(0, height()))); });
    }
}

void FloatingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Made before start-up chose the language: named once it shows.
    updateAccessibleName();
}

// The offline text takes the place of the speed when there is one, so a screen reader hears what
// the window shows.
void FloatingWindow::updateAccessibleName() {
    const QString offline = offlineText();
    setAccessibleName(QString::fromStdString(translate("floating_window_name"))
                          .arg(offline.isEmpty() ? look().speedText().trimmed() : offline));
}

// exec() returns only once the menu is closed, so the menu can live on the stack.
void FloatingWindow::showWindowMenu() {
    QMenu menu(this);
    menu.addAction(QString::fromStdString(translate("about_vexel")), this,
                   &FloatingWindow::aboutRequested);
    menu.exec(mapToGlobal(QPoint(0, height())));
}

// Defined here, where FloatingWindowLook is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
FloatingWindow::~FloatingWindow() = default;

FloatingWindowLook& FloatingWindow::look() {
    if (!m_look) {
        m_look = std::make_unique<FloatingWindowLook>();
    }
    return *m_look;
}

// The text is converted before the call is queued, so the caller's string need not outlive this
// call. The call is queued even from the window's own thread: speedText() gives the old text until
// the event loop has run.
void FloatingWindow::showSpeedText(const std::string& text) {
    QMetaObject::invokeMethod(
        this,
        [this, shown = QString::fromStdString(text)] {
            // An unchanged text costs no repaint: the idle window stays idle.
            if (shown != look().speedText()) {
                look().setSpeedText(shown);
                updateAccessibleName();
                update();
            }
        },
        Qt::QueuedConnection);
}

// Works like showSpeedText(), and also rebuilds the tooltip, whose first line is the offline text.
// The translation is looked up when the queued call runs.
void FloatingWindow::showEngineOffline(bool offline) {
    QMetaObject::invokeMethod(
        this,
        [this, offline] {
            const QString text =
                offline ? QString::fromStdString(translate("engine_offline")) : QString();
            if (text != look().offlineText()) {
                look().setOfflineText(text);
                updateToolTip();
                updateAccessibleName();
                update();
            }
        },
        Qt::QueuedConnection);
}

// Does not build the look: before its first use there is no text, and the result is empty.
// speedText() does the same.
QString FloatingWindow::offlineText() const {
    return m_look ? m_look->offlineText() : QString();
}

QString FloatingWindow::speedText() const {
    return m_look ? m_look->speedText() : QString();
}

void FloatingWindow::toggleShown(Preferences& preferences) {
    m_staysShown = !m_staysShown;
    setVisible(m_staysShown);
    preferences.change({{Preference::ShowFloatingWindow, m_staysShown}});
}

// toggleShown() is called only when the choice is off, as it would otherwise turn it off. show()
// is still needed for a window that a minimize has hidden, since the choice is then still on.
void FloatingWindow::showAndRaise(Preferences& preferences) {
    if (!m_staysShown) {
        toggleShown(preferences);
    }
    show();
    raise();
    activateWindow();
}

void FloatingWindow::placeOnScreen(const Preferences& preferences) {
    // The size follows the screen's real resolution; Qt scales it on HiDPI
    // screens.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QScreen::size() is in scaled units, so the ratio brings back the real pixels: 1920x1080 at a
    // ratio of 2 gives 3840x2160. With no screen, 1920x1080 is assumed.
    const QSize resolution = screen != nullptr
                                 ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()
                                 : QSize(1920, 1080);
    const WindowSize size = floatingWindowSize(resolution.width(), resolution.height());
    // Set before the Wayland return, so the size applies there too, and before the placing below,
    // which reads width() and height().
    setFixedSize(size.width, size.height);
    if (runsNativelyOnWayland()) {
        logLine(
            "window info(placeWindow): running natively on Wayland; the compositor places "
            "the floating window");
        return;
    }
    const auto area = [](const QRect& rect) {
        return ScreenArea{rect.left(), rect.top(), rect.width(), rect.height()};
    };
    // The screens are passed with their full areas, the primary one also with its available area,
    // which leaves out panels and docks.
    std::vector<ScreenArea> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        screens.push_back(area(each->geometry()));
    }
    const ScreenArea primary =
        screen != nullptr ? area(screen->availableGeometry()) : ScreenArea{0, 0, 1920, 1080};
    const WindowPosition place =
        floatingWindowPlace(storedWindowPosition(preferences.number(Preference::WindowTop),
                                                 preferences.number(Preference::WindowLeft)),
                            {width(), height()}, screens, primary);
    move(place.left, place.top);
}

void FloatingWindow::setEngineSummary(const QString& summary) {
    if (summary != m_engineSummary) {
        m_engineSummary = summary;
        updateToolTip();
    }
}

void FloatingWindow::setScheduleNote(const QString& note) {
    if (note != m_scheduleNote) {
        m_scheduleNote = note;
        updateToolTip();
    }
}

// Empty parts are skipped, so they leave no blank lines: with no offline text, the engine summary
// comes first.
void FloatingWindow::updateToolTip() {
    QStringList lines;
    for (const QString& line : {offlineText(), m_engineSummary, m_scheduleNote}) {
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    setToolTip(lines.join(QLatin1Char('\n')));
}

void FloatingWindow::showMenu() {
    showMenuAt(QCursor::pos());
}

// Runs the menu with the state as it is at opening, and sends at most one signal. Closing the menu
// without a choice sends none.
void FloatingWindow::showMenuAt(const QPoint& at) {
    activateWindow();
    const auto choice = runMainMenu(
        {m_staysShown, hideAllowed(), m_engines, m_activeDownloads, m_speedLimited}, at, this);
    if (!choice) {
        return;
    }
    // An engine choice needs its index as well, so it goes out as engineChosen() and not as
    // commandChosen().
    if (choice->command == MenuCommand::SwitchEngine) {
        emit engineChosen(choice->engine);
        return;
    }
    emit commandChosen(choice->command);
}

void FloatingWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    look().paint(painter, size());
    // Hiding is queued so that it happens after this paint event has finished, not in the middle
    // of it.
    if (!m_staysShown) {
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

void FloatingWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask belongs to one size, so it is cut anew whenever the size changes.
    setMask(FloatingWindowLook::shape(size()));
}

void FloatingWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        showMenu();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // On X11 the window follows the pointer itself, which every window
    // manager allows; a native Wayland window can only ask the compositor.
    const bool movedBySystem =
        runsNativelyOnWayland() && windowHandle() != nullptr && windowHandle()->startSystemMove();
    if (!movedBySystem) {
        // Keeps the distance from the window's corner to the pointer. With the window at (500,
        // 300) and the pointer at (510, 320) it is (10, 20); moving the pointer to (600, 400) then
        // puts the window at (590, 380).
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void FloatingWindow::mouseMoveEvent(QMouseEvent* event) {
    // Without an offset, as when the compositor moves the window, pointer moves are ignored.
    if (m_dragOffset && (event->buttons() & Qt::LeftButton) != 0) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
    }
}

void FloatingWindow::mouseReleaseEvent(QMouseEvent* /*event*/) {
    m_dragOffset.reset();
}

// QWidget's own handler would pass the event on to mousePressEvent() and begin a drag; it is not
// called here.
void FloatingWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit frontEndRequested();
    }
}

void FloatingWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimizing hides the window instead; the stored choice stays as it was.
    // Without a tray it only stays where it is.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Clearing the minimized state brings another state change event, but isMinimized() is
        // false by then, so this does not repeat. The other state flags are kept.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (hideAllowed()) {
            QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
        }
    }
}

void FloatingWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (carriesLinks(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

// Needs no check of its own: Qt delivers a drop only after the drag was accepted, which
// dragEnterEvent() does only for data that carries links.
void FloatingWindow::dropEvent(QDropEvent* event) {
    emit linksDropped(droppedLinks(*event->mimeData()));
    event->acceptProposedAction();
}

// Accepting the event lets the window close; what follows from that is up to the receiver of
// closeRequested().
void FloatingWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closeRequested();
}

}  // namespace vexel
