// SPDX-License-Identifier: MIT
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/settings/Preferences.h"
#include "core/status/WindowGeometry.h"
#include "gui/FloatingWindow.h"
#include "gui/FloatingWindowLook.h"
#include "gui/MainMenu.h"
#include "gui/TrayIconArt.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Checks the floating window, its drawing, the main menu and the tray icon, partly through widget
// properties and partly by reading rendered pixels. loadLanguage() replaces the process-wide
// translation table, so tests that compare translated texts call it before they build anything.
// Where the window changes later, from a worker thread or the event loop, a test runs spinUntil()
// and then checks the state itself. Several tests also save what they rendered to the artifact
// folder, but their verdict comes from the image in memory.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

void spinUntil(const std::function<bool()>& done) {
    // Gives up after five seconds without reporting a failure, so the caller has to check the
    // condition again afterwards. The steady clock keeps the limit right when the system time is
    // changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Running the event loop here lets calls queued by other threads reach the window; merely
        // sleeping would hold them back.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// What the window shows, kept as a picture for review beside the build.
// The contrast of two colours as the web's accessibility guidelines count it.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        // Turns a gamma-encoded channel from 0 to 1 into linear light: a straight line near black,
        // a power curve above it.
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so white has a luminance of 1 and black of 0.
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The brighter colour goes on top, so the order of the arguments does not matter. White
    // against black gives 1.05 / 0.05 = 21, equal colours give 1; the 0.05 also keeps the divisor
    // above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage picture(FloatingWindow& window, const QString& name) {
    // grab() makes the widget paint itself into a pixmap, even when it is not shown, so the tests
    // need no visible window.
    const QImage image = window.grab().toImage();
    QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
    // The result of save() is not checked: a picture that cannot be written does not fail the
    // test.
    image.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/") + name);
    return image;
}

TEST(FloatingWindow, IsAFramelessToolWindowOnTopWithRoundedCorners) {
    FloatingWindow window;
    // A fixed size makes the pixel positions below known: the last column is 135 and the last row
    // 33.
    window.setFixedSize(136, 34);
    window.show();
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window types share bits, so the type is compared as a whole under the mask; testFlag()
    // could also match another type that contains the same bits.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vexel"));

    const QRegion mask = window.mask();
    // The bounding box still spans the full window; what is cut away is inside it, at the corners.
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 136, 34));
    // The corner pixels are cut away, the edges between them are kept.
    for (const QPoint corner : {QPoint(0, 0), QPoint(135, 0), QPoint(0, 33), QPoint(135, 33)}) {
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    }
    for (const QPoint edge : {QPoint(68, 0), QPoint(0, 17), QPoint(135, 17), QPoint(68, 33)}) {
        EXPECT_TRUE(mask.contains(edge)) << edge.x() << "," << edge.y();
    }
}

TEST(FloatingWindow, PaintsTheSpeedTextOverTheBackgroundOnEveryPaint) {
    loadLanguage("en.dat");
    FloatingWindow window;
    window.setFixedSize(136, 34);
    // Taken before any text is set, as the reference that the later picture must differ from.
    const QImage empty = picture(window, "floating_window_empty.png");

    // The text comes from the worker thread; the window keeps it.
    std::thread worker([&window] { window.showSpeedText("1.50MB/s"); });
    // The worker holds a reference to the window, so it is joined before the test goes on; the
    // text itself may still be waiting in the event loop.
    worker.join();
    spinUntil([&window] { return window.speedText() == QStringLiteral("1.50MB/s"); });
    // Stops here when the wait ran out, as the pixel checks below would mean nothing without the
    // text.
    ASSERT_EQ(window.speedText(), QStringLiteral("1.50MB/s"));

    const QImage shown = picture(window, "floating_window_speed.png");
    EXPECT_EQ(shown.size(), QSize(136, 34));
    EXPECT_NE(shown, empty);
    // Black text sits right of a quarter of the width, none left of it.
    const auto darkIn = [&shown](int fromX, int toX) {
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = fromX; x < toX; ++x) {
                dark += qGray(shown.pixel(x, y)) < 60 ? 1 : 0;
            }
        }
        return dark;
    };
    // A quarter of 136 is 34, so this covers the columns where the text belongs.
    EXPECT_GT(darkIn(34, 136), 20);
    // The six columns just before the text's left edge must hold no dark pixel, which catches text
    // that starts too early.
    EXPECT_EQ(darkIn(28, 34), 0);
    // A second paint shows the same picture: a repaint never loses the text.
    window.repaint();
    EXPECT_EQ(window.grab().toImage(), shown);
}

TEST(FloatingWindow, SaysOfflineInPlaceOfTheSpeedWhileTheEngineIsDown) {
    // Both languages go through the same steps, as the offline text differs in width and script.
    for (const char* file : {"en.dat", "zh.dat"}) {
        loadLanguage(file);
        FloatingWindow window;
        window.setFixedSize(136, 34);
        window.showSpeedText("1.50MB/s");
        // Waits even though the call came from this thread, so the picture is taken after the text
        // has arrived.
        spinUntil([&window] { return window.speedText() == QStringLiteral("1.50MB/s"); });
        // Kept for two comparisons: the offline picture must differ from it, and the one after the
        // engine's return must equal it.
        const QImage speed = picture(
            window, QStringLiteral("floating_window_speed_%1.png").arg(QString::fromLatin1(file)));

        // Told by the engine watch's thread.
        std::thread watch([&window] { window.showEngineOffline(true); });
        watch.join();
        // Waits just until there is some text; whether it is the right one in this language is
        // checked next.
        spinUntil([&window] { return !window.offlineText().isEmpty(); });
        EXPECT_EQ(window.offlineText(), QString::fromStdString(translate("engine_offline")))
            << file;
        EXPECT_EQ(window.toolTip(), window.offlineText());
        // What the schedules change next is a line of its own, and goes
        // with its text.
        window.setScheduleNote(QStringLiteral("The queue opens at 22:00"));
        EXPECT_EQ(window.toolTip(), window.offlineText() + "\nThe queue opens at 22:00");
        // An empty note takes its line break away too, so the tool tip is again exactly the
        // offline text.
        window.setScheduleNote({});
        EXPECT_EQ(window.toolTip(), window.offlineText());
        // A screen reader hears the same as the eye sees.
        EXPECT_TRUE(window.accessibleName().contains(window.offlineText()))
            << window.accessibleName().toStdString();
        EXPECT_NE(
            picture(
                window,
                QStringLiteral("floating_window_offline_%1.png").arg(QString::fromLatin1(file))),
            speed);

        // Back online: the last speed shows again without waiting for a new one.
        window.showEngineOffline(false);
        spinUntil([&window] { return window.offlineText().isEmpty(); });
        // Equal pixel for pixel to the picture from before the outage, which shows that the speed
        // text was kept while the offline text stood in its place.
        EXPECT_EQ(window.grab().toImage(), speed) << file;
        // The translated name has a place for the speed, which arg() fills in as the window is
        // expected to do.
        EXPECT_EQ(window.accessibleName(),
                  QString::fromStdString(translate("floating_window_name")).arg("1.50MB/s"));
    }
}

TEST(FloatingWindow, HidingAndShowingIsStoredAtOnce) {
    test::Sandbox sandbox;
    const std::string ini = sandbox.path("Vexel.ini");
    Preferences preferences(ini);
    FloatingWindow window;
    window.setFixedSize(130, 32);
    window.show();
    ASSERT_TRUE(window.isVisible());

    window.toggleShown(preferences);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.staysShown());
    // Read through a new SettingsFile and not from the Preferences object, so the value must have
    // reached the file already. The empty default tells a missing key from a stored "0".
    EXPECT_EQ(SettingsFile(ini).readText("isshowwidget", ""), "0");

    window.toggleShown(preferences);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(SettingsFile(ini).readText("isshowwidget", ""), "1");
}

TEST(FloatingWindow, HidesItselfAtItsFirstPaintWhenNotToBeShown) {
    FloatingWindow window;
    window.setFixedSize(130, 32);
    // Set before show(): the window does come up, and its first paint is what sends it away again.
    window.setStaysShown(false);
    window.show();
    window.repaint();
    // Hiding may come after the paint has returned, so the test waits for it and does not check at
    // once.
    spinUntil([&window] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
}

TEST(FloatingWindow, MinimizingHidesTheWindowButKeepsTheChoice) {
    FloatingWindow window;
    window.show();
    window.showMinimized();
    // Minimizing turns into hiding through the event loop, hence the wait.
    spinUntil([&window] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
    // Unlike toggleShown(), minimizing leaves the wish to see the window alone.
    EXPECT_TRUE(window.staysShown());
}

TEST(FloatingWindow, StaysOnScreenWhenMinimizedWithoutATray) {
    FloatingWindow window;
    // With hiding refused, the window has to come back by itself, as there would be no tray icon
    // to bring it back with.
    window.setHideAllowed([] { return false; });
    window.show();
    window.showMinimized();
    // Two rounds, so that events posted while the first one runs are handled as well before the
    // window is checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
}

TEST(FloatingWindow, ShowAndRaiseShowsAHiddenWindowAndStoresIt) {
    test::Sandbox sandbox;
    const std::string ini = sandbox.path("Vexel.ini");
    Preferences preferences(ini);
    FloatingWindow window;
    window.setFixedSize(130, 32);
    window.show();
    // Hides the window and stores "0", so the "1" read at the end can only come from
    // showAndRaise().
    window.toggleShown(preferences);
    ASSERT_FALSE(window.isVisible());

    window.showAndRaise(preferences);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.staysShown());
    EXPECT_EQ(SettingsFile(ini).readText("isshowwidget", ""), "1");
}

// A stored position is taken; without one (a negative top) the window goes
// to the top-right corner of the screen's free area.
TEST(FloatingWindow, PlacesItselfAtTheStoredPositionSizedForTheScreen) {
    // The top comes first here while QPoint takes x first, so Case{40, 70} is expected at
    // QPoint(70, 40).
    struct Case {
        int top;
        int left;
        QPoint expected;
    };
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    FloatingWindow sized;
    // Placed with empty preferences just to learn the width that the window takes on this screen,
    // which the expected corner depends on.
    sized.placeOnScreen(Preferences(test::Sandbox().path("Vexel.ini")));
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge: on a
    // free area 1920 wide from 0, right() is 1919 and the window ends at 1920 minus the margin.
    const QPoint corner(free.right() + 1 - sized.width() - kFloatingWindowMargin,
                        free.top() + kFloatingWindowMargin);
    // Only a negative top means "no position": a left of -1 with a top of 0 is taken as it is,
    // while a top of -1 leads to the corner although a left of 70 is stored.
    for (const Case& c :
         {Case{40, 70, QPoint(70, 40)}, Case{0, -1, QPoint(-1, 0)}, Case{-1, 70, corner}}) {
        test::Sandbox sandbox;
        Preferences preferences(sandbox.path("Vexel.ini"));
        preferences.change({{Preference::WindowTop, c.top}, {Preference::WindowLeft, c.left}});
        FloatingWindow window;
        // Starts from a place that none of the cases expects, so a placement that does nothing
        // fails.
        window.move(15, 25);

        window.placeOnScreen(preferences);
        EXPECT_EQ(window.pos(), c.expected) << c.top << "," << c.left;
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The size is worked out from device pixels: the screen's logical size times its pixel
        // ratio, so 1920 at a ratio of 2 counts as 3840.
        const WindowSize size =
            floatingWindowSize(screen->size().width() * screen->devicePixelRatio(),
                               screen->size().height() * screen->devicePixelRatio());
        EXPECT_EQ(window.minimumSize(), QSize(size.width, size.height));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        EXPECT_EQ(window.maximumSize(), window.minimumSize());
    }
}

// Files and links dropped on the window are reported as lines; the left button
// still drags the window.
// The speed stays readable whatever the desktop's palette: the text's
// strongest pixels stand at least 4.5:1 against the picture under them, with
// the usual palette and with a high-contrast one.
TEST(FloatingWindow, SpeedTextKeepsItsContrastWithAHighContrastPalette) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette usual = QApplication::palette();
    QPalette high(Qt::white, Qt::black);
    // White text roles are the trap: a text drawn in the palette's colour would turn white here,
    // whatever picture lies under it.
    high.setColor(QPalette::WindowText, Qt::white);
    high.setColor(QPalette::Text, Qt::white);
    high.setColor(QPalette::ButtonText, Qt::white);
    for (const auto& [name, palette] : {std::pair{"usual", usual}, {"high_contrast", high}}) {
        QApplication::setPalette(palette);
        const QSize size(136, 34);
        // Paints the look by itself onto an image, without a window, so the two renderings can
        // differ in nothing but the text.
        const auto render = [&size](const QString& text) {
            FloatingWindowLook look;
            look.setSpeedText(text);
            QImage image(size, QImage::Format_RGB32);
            // The same fill in both renderings, so pixels that the look leaves unpainted cancel
            // out in the comparison.
            image.fill(Qt::magenta);
            QPainter painter(&image);
            look.paint(painter, size);
            return image;
        };
        const QImage background = render({});
        const QImage shown = render(QStringLiteral("1.50MB/s"));
        shown.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/floating_window_%1.png")
                       .arg(QString::fromLatin1(name)));
        double strongest = 0;
        int textPixels = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // A pixel that differs from the rendering without text belongs to the text.
                if (shown.pixel(x, y) != background.pixel(x, y)) {
                    ++textPixels;
                    // The strongest pixel is taken because the smoothed edges of letters blend
                    // into the picture and have a lower contrast than the strokes themselves.
                    strongest = std::max(
                        strongest, contrast(shown.pixelColor(x, y), background.pixelColor(x, y)));
                }
            }
        }
        // Makes sure that a real amount of text was drawn and the contrast is not judged on a few
        // stray pixels.
        EXPECT_GT(textPixels, 50) << name;
        EXPECT_GE(strongest, 4.5) << name;
    }
    QApplication::setPalette(usual);
}

// A keyboard user opens the menu with the keys of a context menu; it opens
// under the window, not at the pointer.
TEST(FloatingWindow, TheMenuKeyAndShiftF10OpenTheMenuUnderTheWindow) {
    FloatingWindow window;
    window.setFixedSize(130, 32);
    window.move(100, 100);
    window.show();
    window.activateWindow();
    // The window must be active before keys are sent to it, or the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        // A position that no menu is expected at; it stays when no popup was open, and the
        // comparison below then fails.
        QPoint opened(-1, -1);
        // Started before the key is sent, because the open menu keeps keyClick() from returning.
        // The timer fires inside the menu's own event loop, notes the position and closes the
        // menu, which lets the test go on.
        QTimer::singleShot(200, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = popup->pos();
                popup->close();
            }
        });
        QTest::keyClick(&window, key, modifiers);
        // The window's lower left corner: for a height of 32 this is the point (0, 32) inside the
        // window, turned into screen coordinates.
        EXPECT_EQ(opened, window.mapToGlobal(QPoint(0, window.height()))) << key;
    }
}

TEST(FloatingWindow, DroppedFilesAndLinksAreReportedAndDraggingStillMoves) {
    FloatingWindow window;
    window.setFixedSize(130, 32);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(window.acceptDrops());
    QStringList reported;
    QObject::connect(&window, &FloatingWindow::linksDropped,
                     [&reported](const QStringList& lines) { reported += lines; });

    QMimeData files;
    // The local file is expected back as a plain path and the web address unchanged, with the
    // Chinese folder name intact.
    files.setUrls({QUrl::fromLocalFile("/tmp/下载/a.torrent"), QUrl("https://example.org/b.iso")});
    QMimeData text;
    // One text with two lines has to be reported as two entries.
    text.setText("magnet:?xt=urn:btih:abc\nhttp://example.org/c");
    for (QMimeData* data : {&files, &text}) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // In a real drag, Qt delivers a drop only to a widget that accepted the drag's entry, so
        // this is checked for both kinds of data.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
    }
    // The signal's lists are appended one after the other, so this also fixes the order: the URLs
    // first, then the lines of the text.
    EXPECT_EQ(reported, (QStringList{"/tmp/下载/a.torrent", "https://example.org/b.iso",
                                     "magnet:?xt=urn:btih:abc", "http://example.org/c"}));

    const QPoint start = window.pos();
    const QPointF inside(10, 10);
    // The events carry the position inside the window and the one on the screen; both point at the
    // same spot when the button goes down.
    QMouseEvent press(QEvent::MouseButtonPress, inside, start + inside, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    // A move has no button of its own, so the held left button is in the second argument only. The
    // position inside stays at (10, 10) because the window travels with the pointer; the screen
    // position moves by (30, 20).
    QMouseEvent drag(QEvent::MouseMove, inside, start + inside + QPointF(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, start + inside + QPointF(30, 20),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    // The window moves by exactly the pointer's way on the screen, so it does not jump to put its
    // corner under the pointer.
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

// At twice the scale the window's picture is drawn on the device pixels; the
// picture is kept beside the build for review.
TEST(FloatingWindow, DrawsItsPictureAtDeviceResolution) {
    FloatingWindow window;
    window.setFixedSize(136, 34);
    // Twice 136 by 34, the window's size in device pixels.
    QPixmap canvas(QSize(272, 68));
    // Set before painting: the painter then works in the window's own 136 by 34 units, and each
    // unit covers two by two pixels.
    canvas.setDevicePixelRatio(2.0);
    // Starts black, so the white pixels counted below were painted by the window.
    canvas.fill(Qt::black);
    window.render(&canvas);
    QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
    canvas.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/floating_window_2x.png"));
    const QImage image = canvas.toImage();
    // The arrow's shaft is pure white across its inner device pixels.
    int white = 0;
    // Ten columns by twelve rows of device pixels, 120 in all; in the window's units this is x
    // from 15 to 20 and y from 10 to 16.
    for (int y = 20; y < 32; ++y) {
        for (int x = 30; x < 40; ++x) {
            white += image.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
    }
    // At least 100 of the 120 must be pure white, which leaves a little room for smoothed edges.
    EXPECT_GE(white, 100);
}

QStringList menuTexts(bool windowShown) {
    QStringList texts;
    // The options that are not named keep their defaults. The menu is held in a variable because
    // it owns the actions read below.
    const auto menu = buildMainMenu({.windowShown = windowShown});
    for (const QAction* action : menu->actions()) {
        // A separator would also shift the fixed positions that the tests use to reach an entry.
        EXPECT_FALSE(action->isSeparator());
        texts << action->text();
    }
    return texts;
}

TEST(MainMenu, OffersTheEightItemsAndTheLimitedSpeedsInBothLanguagesTheDownloadsFirst) {
    loadLanguage("en.dat");
    EXPECT_EQ(menuTexts(true),
              QStringList({"Downloads", "Add download", "Limited speeds", "Open download folder",
                           "Resource navigation", "Settings", "Hide floating window",
                           "Introduction", "Exit"}));
    // Position 6 is the entry that hides or shows the window; its text follows the state given to
    // the menu.
    EXPECT_EQ(menuTexts(false)[6], QStringLiteral("Show floating window"));
    // The count appears in the first entry's text once downloads are running; the default menu
    // above shows none.
    EXPECT_EQ(buildMainMenu({.activeDownloads = 3})->actions().front()->text(),
              QStringLiteral("Downloads (3 running)"));

    loadLanguage("zh.dat");
    EXPECT_EQ(menuTexts(true), QStringList({"下载列表", "添加下载", "限速模式", "打开下载文件夹",
                                            "资源导航", "设置", "隐藏悬浮窗", "使用说明", "退出"}));
    EXPECT_EQ(menuTexts(false)[6], QStringLiteral("显示悬浮窗"));
    EXPECT_EQ(buildMainMenu({.activeDownloads = 3})->actions().front()->text(),
              QStringLiteral("下载列表（3 个进行中）"));
}

TEST(MainMenu, TheLimitedSpeedsEntryIsTickedWhileOnByHand) {
    for (const bool limited : {false, true}) {
        const auto menu = buildMainMenu({.speedLimited = limited});
        // Position 2 is the limited speeds entry; the command is checked next, so a changed order
        // shows up as such and not as a wrong tick.
        const QAction* entry = menu->actions()[2];
        EXPECT_EQ(entry->data().toInt(), static_cast<int>(MenuCommand::ToggleSpeedLimit));
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_EQ(entry->isChecked(), limited);
    }
}

TEST(MainMenu, WithoutATrayTheHideEntryIsDisabledAndTheRestStayUsable) {
    const auto menu = buildMainMenu({.canHide = false});
    for (const QAction* action : menu->actions()) {
        const auto command = static_cast<MenuCommand>(action->data().toInt());
        // Compares both ways: the hide entry must be disabled and the others must stay enabled.
        EXPECT_EQ(action->isEnabled(), command != MenuCommand::ShowHideWindow)
            << action->text().toStdString();
    }
    // Showing a hidden window is always possible. The menu is kept: a range-for
    // would destroy it, and its actions, before the loop runs.
    const auto hiddenMenu = buildMainMenu({.windowShown = false, .canHide = false});
    for (const QAction* action : hiddenMenu->actions()) {
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST(MainMenu, EnginesOfOtherMachinesGetASubmenuAndDisableTheLocalFolderEntry) {
    loadLanguage("en.dat");
    // The flag beside each name marks the current engine, here the NAS, which is not this
    // computer.
    const auto menu =
        buildMainMenu({.engines = {{"This computer", false}, {"NAS", true}, {"Seedbox", false}}});
    const QList<QAction*> actions = menu->actions();
    // Stops the test when there is no submenu, as the loop below would follow a null pointer.
    ASSERT_NE(actions.front()->menu(), nullptr);
    EXPECT_EQ(actions.front()->text(), QStringLiteral("Engine"));
    QStringList names;
    QStringList checked;
    for (const QAction* engine : actions.front()->menu()->actions()) {
        names << engine->text();
        if (engine->isChecked()) {
            checked << engine->text();
        }
        // The engines share one command, so the command alone does not tell which of them was
        // picked.
        EXPECT_EQ(engine->data().toInt(), static_cast<int>(MenuCommand::SwitchEngine));
    }
    EXPECT_EQ(names, QStringList({"This computer", "NAS", "Seedbox"}));
    // A single tick, on the current engine.
    EXPECT_EQ(checked, QStringList({"NAS"}));
    for (const QAction* action : actions) {
        if (action->data().toInt() == static_cast<int>(MenuCommand::OpenFolder)) {
            EXPECT_FALSE(action->isEnabled()) << "the folder is on this computer";
        }
    }

    // With this computer current the folder entry is usable again; with one
    // engine only the menu stays as it always was.
    const auto local = buildMainMenu({.engines = {{"This computer", true}, {"NAS", false}}});
    for (const QAction* action : local->actions()) {
        EXPECT_TRUE(action->isEnabled());
    }
    // Nine entries, the same number as in a menu built without engines: a single engine gets no
    // submenu.
    EXPECT_EQ(buildMainMenu({.engines = {{"This computer", true}}})->actions().size(), 9);
}

// The engine submenu stays narrow whatever the names, shows short ones as they
// are, "&" included, and keeps both ends of a long one.
TEST(MainMenu, EngineNamesStayNarrowAndShowTheirAmpersands) {
    loadLanguage("en.dat");
    const QString wide(64, QChar(0xFF37));  // FULLWIDTH W: the widest text a name can be
    // 6 + 58 + 3 = 67 characters, with a recognisable start and end so the test can see which part
    // was cut out.
    const QString longName = QStringLiteral("Start ") + QString(58, QLatin1Char('W')) + "End";
    const auto menu = buildMainMenu(
        {.engines = {{"This computer", true}, {wide, false}, {longName, false}, {"A&B", false}}});
    QMenu* engines = menu->actions().front()->menu();
    ASSERT_NE(engines, nullptr);
    const QList<QAction*> shown = engines->actions();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("This computer"));
    EXPECT_EQ(shown[3]->text(), QStringLiteral("A&&B")) << "shown as A&B, not as a shortcut";
    EXPECT_TRUE(shown[2]->text().startsWith(QStringLiteral("Start")));
    EXPECT_TRUE(shown[2]->text().endsWith(QStringLiteral("End")));
    // Being shorter while both ends remain means that the middle was left out.
    EXPECT_LT(shown[2]->text().size(), longName.size());
    // 64 full-width letters alone are about 128 average characters wide.
    const int width = engines->sizeHint().width();
    // The hint includes the menu's margins and the space for the tick, so the limit of 60 average
    // characters holds for the whole submenu and not just for its text.
    EXPECT_LT(width, 60 * engines->fontMetrics().averageCharWidth()) << width;
}

// Against a dark and a light panel, the icon's outer edge at every tray size
// differs clearly from the panel: walking in from each side, the first two
// pixels that are not the panel's (the outline and the disc) include one with
// a contrast of at least 3:1 with it.
TEST(TrayIconArt, ReadableOnDarkAndLightPanelsAtEveryTraySize) {
    const QIcon icon = trayIconArt();
    QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
    // One nearly black and one nearly white panel, so an icon that suits just one of them fails.
    for (const QColor panel : {QColor(0x1e, 0x1e, 0x1e), QColor(0xf2, 0xf2, 0xf2)}) {
        for (const int size : {16, 22, 24, 32, 44, 64}) {
            QImage shown(size, size, QImage::Format_RGB32);
            shown.fill(panel);
            {
                // The inner block ends the painter before the image is saved and its pixels are
                // read.
                QPainter painter(&shown);
                const QPixmap pixmap = icon.pixmap(QSize(size, size));
                // QIcon may return a smaller pixmap than asked for but does not enlarge one, so
                // this fails when the icon has nothing that covers a size.
                ASSERT_EQ(pixmap.size(), QSize(size, size));
                painter.drawPixmap(0, 0, pixmap);
            }
            shown.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/tray_%1_%2.png")
                           .arg(size)
                           .arg(panel.lightness() > 128 ? "light" : "dark"));
            const int middle = size / 2;
            // Each walk is a starting pixel in the middle of one side and a step towards the
            // centre. For a size of 16 the left one starts at (0, 8) and the right one at (15, 8).
            const std::vector<std::pair<QPoint, QPoint>> walks = {
                {QPoint(0, middle), QPoint(1, 0)},
                {QPoint(size - 1, middle), QPoint(-1, 0)},
                {QPoint(middle, 0), QPoint(0, 1)},
                {QPoint(middle, size - 1), QPoint(0, -1)}};
            for (const auto& [start, step] : walks) {
                QPoint at = start;
                // Skips the icon's transparent margin, where the panel's colour shows through
                // unchanged.
                while (shown.pixelColor(at) == panel) {
                    at += step;
                }
                // The outline or the disc right inside it.
                const double edge = std::max(contrast(shown.pixelColor(at), panel),
                                             contrast(shown.pixelColor(at + step), panel));
                EXPECT_GE(edge, 3.0) << size << " px on " << panel.name().toStdString() << " at "
                                     << at.x() << "," << at.y();
            }
        }
    }
}

TEST(MainMenu, EachItemCarriesItsCommand) {
    // Built with the default options, which give neither an engine submenu nor a change in the
    // order.
    const auto menu = buildMainMenu();
    QList<MenuCommand> commands;
    for (const QAction* action : menu->actions()) {
        commands << static_cast<MenuCommand>(action->data().toInt());
    }
    // Compares the whole list, so a missing, added or moved entry fails as well as a wrong
    // command.
    EXPECT_EQ(commands, QList<MenuCommand>({MenuCommand::ShowDownloads, MenuCommand::AddDownload,
                                            MenuCommand::ToggleSpeedLimit, MenuCommand::OpenFolder,
                                            MenuCommand::ResourceNav, MenuCommand::Config,
                                            MenuCommand::ShowHideWindow, MenuCommand::UseTips,
                                            MenuCommand::Exit}));
}

}  // namespace
}  // namespace vexel
