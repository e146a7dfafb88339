// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "base/Translator.h"
#include "core/status/NotificationText.h"
#include "gui/QtUserPrompt.h"
#include "platform/UserPrompt.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/dbus/FileManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

// Qt keeps connections by name, and connectToBus() hands back an existing one of the same name.
// TearDown therefore drops this name, or the next test would talk to the bus of the test before
// it.
const QString kConnection = QStringLiteral("notification-test");

// Notices go to a notification server mock on a private session bus.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_bus.address().empty());
        // The tests compare English button and action texts, so the table is emptied and filled
        // afresh, whatever an earlier test loaded.
        Translator::global() = Translator();
        ASSERT_TRUE(Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat"));
    }

    void TearDown() override {
        // Taken down in the order of dependence: the prompt was built on the notifier, and both
        // the notifier and the file manager use the connection, which goes last. In tests that
        // never called makePrompt() the resets do nothing.
        m_prompt.reset();
        m_notifier.reset();
        m_fileManager.reset();
        QDBusConnection::disconnectFromBus(kConnection);
    }

    // Builds the notifier, the prompt on top of it and the file manager, all on one named
    // connection to the private bus. Tests that need a mock server start it before they call this.
    void makePrompt() {
        const QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()), kConnection);
        // This callback stands where the program shows a tray message. It records text and
        // time-out, so a test can tell a notice that fell back from one that reached the server.
        m_notifier.emplace(
            [this](const QString& text, int timeoutMs) {
                m_fallbacks.emplace_back(text.toStdString(), timeoutMs);
            },
            connection);
        m_prompt.emplace(&m_owner, *m_notifier);
        // Wired as the program wires them.
        m_fileManager.emplace(
            [this](const QString& folder) { m_openedFolders.push_back(folder.toStdString()); },
            connection);
        QObject::connect(&*m_notifier, &DesktopNotifier::openFolderRequested, &*m_fileManager,
                         &FileManager::showItem);
        // These lambdas have no receiver object, so the connections last as long as the notifier.
        // TearDown destroys it while m_requests still exists.
        QObject::connect(&*m_notifier, &DesktopNotifier::downloadsWindowRequested,
                         [this] { m_requests.push_back("downloads window"); });
        QObject::connect(&*m_notifier, &DesktopNotifier::failedDownloadsRequested,
                         [this] { m_requests.push_back("failed downloads"); });
    }

    void startServer(bool withActions) {
        // The capabilities are what the notifier asks the server for before it adds buttons;
        // without "actions" among them, download notices go out with an empty action list.
        ASSERT_TRUE(m_bus.startMock("notification_daemon", "org.freedesktop.Notifications",
                                    withActions ? R"({"capabilities": "body actions"})" : ""));
    }

    // What a notification server does on a click or on closing; `arguments`
    // in GVariant text.
    void serverSignal(const char* name, const char* signature, const std::string& arguments) {
        // The signature is in D-Bus type letters: "us" is a notification's number as uint32 with
        // the key of the action, "uu" is the number with the reason for closing.
        ASSERT_TRUE(
            m_bus.emitMockSignal("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", name, signature, arguments));
    }

    // `count` is a minimum to wait for, not a limit: every line of the log comes back. After the
    // time limit fewer may be returned, so callers check the size, which also uncovers calls they
    // did not expect.
    std::vector<std::string> fileManagerCalls(std::size_t count) {
        std::vector<std::string> lines;
        spinUntil([&] {
            // Each round reads the whole log again, so the lines of the round before must go or
            // they would be counted twice.
            lines.clear();
            std::istringstream text(test::readFile(m_bus.fileManagerLog()));
            for (std::string line; std::getline(text, line);) {
                lines.push_back(line);
            }
            return lines.size() >= count;
        });
        return lines;
    }

    // Runs the event loop until `done` holds or the limit passes.
    template <typename Done>
    static void spinUntil(Done done, std::chrono::milliseconds limit = 5s) {
        // Passing the limit is not reported; the caller has to check the outcome itself. A `done`
        // that is always false turns this into a plain wait during which events still run.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    std::vector<std::string> notifyCalls(std::size_t count) {
        std::vector<std::string> calls;
        spinUntil([&] {
            // Polled with a wait of 0 ms because the waiting is done by spinUntil(). Blocking here
            // would stop the event loop that has to send the notices asked for by worker threads.
            calls = m_bus.waitForCalls("notification_daemon", "Notify", count, 0ms);
            return calls.size() >= count;
        });
        return calls;
    }

    // Member order matters: the bus is built with the sandbox's root, and as members are destroyed
    // in reverse, it is gone before the sandbox is.
    test::Sandbox m_sandbox;
    test::PrivateBus m_bus{m_sandbox.root()};
    QWidget m_owner;
    std::optional<DesktopNotifier> m_notifier;
    std::optional<QtUserPrompt> m_prompt;
    // Text and time-out in milliseconds of each notice that fell back from the server.
    std::vector<std::pair<std::string, int>> m_fallbacks;
    std::optional<FileManager> m_fileManager;
    // Folders the file manager wrapper wanted opened directly instead of through a file manager on
    // the bus.
    std::vector<std::string> m_openedFolders;
    // Both kinds of window request share one list, so a test also sees the order in which they
    // came.
    std::vector<std::string> m_requests;
};

TEST_F(NotificationTest, EachKindOfNoticeBecomesOneNotifyCallWithItsTimeout) {
    ASSERT_TRUE(m_bus.startMock("notification_daemon", "org.freedesktop.Notifications"));
    makePrompt();
    // Engine events stay 3 s, notices about handed-over files 5 s; the worker
    // thread asks for them, the user-interface thread sends them.
    std::thread worker([this] {
        m_prompt->notify("Download finished", 3000);
        m_prompt->notify("下载完成", 3000);
        m_prompt->notify("Got a BitTorrent task", 5000);
    });
    // join() runs no events, so it returns only because notify() does not wait for the interface
    // thread. The notices are sent later, while notifyCalls() runs the event loop.
    worker.join();

    const auto calls = notifyCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    // dbusmock logs: app name, replaces id, icon, title, text, actions, hints, time-out.
    // The test programs sit beside the icon file, as the built program does.
    const std::string start =
        R"(Notify "Vexel" 0 "file://)" VEXEL_TEST_BINARY_DIR R"(/vexel.png" )";
    EXPECT_NE(
        calls[0].find(start + R"("Vexel" "Download finished" [] {"desktop-entry": "vexel"} 3000)"),
        std::string::npos)
        << calls[0];
    // The title is the program's name and the notice itself is the body. Plain notices have an
    // empty action list, and the last number is the time-out passed to notify().
    EXPECT_NE(calls[1].find(R"("Vexel" "下载完成" [] {"desktop-entry": "vexel"} 3000)"),
              std::string::npos)
        << calls[1];
    EXPECT_NE(
        calls[2].find(R"("Vexel" "Got a BitTorrent task" [] {"desktop-entry": "vexel"} 5000)"),
        std::string::npos)
        << calls[2];
    EXPECT_TRUE(m_fallbacks.empty());
}

TEST_F(NotificationTest, ALongTextIsCutAfter255CharactersNeverInsideOne) {
    ASSERT_TRUE(m_bus.startMock("notification_daemon", "org.freedesktop.Notifications"));
    makePrompt();
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += "完";
    }
    m_prompt->notify(text, 3000);
    const auto calls = notifyCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    std::string cut;
    for (int i = 0; i < 255; ++i) {
        cut += "完";
    }
    // The quotes on both sides make this an exact match: one character more or fewer would stand
    // between the text and a quote. In UTF-8 the 300 characters take 900 bytes and the 255 kept
    // ones 765, so the limit cannot be counting bytes.
    EXPECT_NE(calls[0].find("\"" + cut + "\""), std::string::npos);
}

TEST(NotificationText, CutsOnCharacterBoundaries) {
    EXPECT_EQ(cutNotificationText(std::string(300, 'a')), std::string(255, 'a'));
    // Exactly at the limit nothing is cut off.
    EXPECT_EQ(cutNotificationText(std::string(255, 'a')), std::string(255, 'a'));
    // A 4-byte character as the 256th is left out whole.
    const std::string text = std::string(254, 'a') + "é" + "😀";
    // The result has 255 characters but 256 bytes, since é takes two. A limit of 255 bytes would
    // have split it.
    EXPECT_EQ(cutNotificationText(text), std::string(254, 'a') + "é");
}

TEST_F(NotificationTest, WithoutANotificationServerTheTrayShowsTheNotice) {
    // No mock is started, so nobody on the private bus answers the Notify call.
    makePrompt();
    m_prompt->notify("Download failed", 3000);
    // The notifier learns of the missing server through the event loop, so the fallback is waited
    // for and not expected right after notify().
    spinUntil([this] { return !m_fallbacks.empty(); });
    ASSERT_EQ(m_fallbacks.size(), 1u);
    EXPECT_EQ(m_fallbacks[0], std::make_pair(std::string("Download failed"), 3000));
}

// Clicks the button with this text in the first message box that opens.
void answerNextBox(const QString& buttonText) {
    // Must be called before the box opens, as the thread showing the box is then busy in the box's
    // own event loop, where this timer fires. Without a match the function arms itself again, so
    // it keeps looking every 50 ms until a visible box has a button with exactly this text.
    QTimer::singleShot(50, [buttonText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == buttonText) {
                    // Returning right after the click keeps the timer from being armed again, so
                    // one call answers one box.
                    button->click();
                    return;
                }
            }
        }
        answerNextBox(buttonText);
    });
}

TEST_F(NotificationTest, AMessageBoxBlocksTheAskingThreadUntilAnswered) {
    makePrompt();
    std::atomic<bool> answered{false};
    // Starts as a value the test does not expect, so an answer that was never written cannot pass
    // for "No".
    MessageAnswer answer = MessageAnswer::Ok;
    std::thread worker([&] {
        answer =
            m_prompt->messageBox("Go on?", "Vexel", MessageButtons::YesNo | MessageIcon::Question);
        answered = true;
    });
    answerNextBox(QStringLiteral("No"));
    // The events must run before join(): the box is shown by this thread while the worker waits
    // for its answer, so joining first would leave both waiting for each other.
    spinUntil([&] { return answered.load(); });
    worker.join();
    EXPECT_EQ(answer, MessageAnswer::No);
}

TEST_F(NotificationTest, AShownMessageLeavesTheCallingThreadFree) {
    makePrompt();
    std::thread worker([&] { m_prompt->showMessage("Failed", "Vexel", MessageIcon::Error); });
    // Joined before the box is even built: the caller waits for nobody.
    worker.join();
    QMessageBox* box = nullptr;
    // The box appears only once this thread runs its events, so the search through the top-level
    // widgets is repeated until a visible one turns up.
    spinUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<QMessageBox*>(widget);
            if (shown != nullptr && shown->isVisible()) {
                box = shown;
            }
        }
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Failed"));
    box->close();
}

TEST_F(NotificationTest, AMessageBoxOnTheInterfaceThreadIsShownDirectly) {
    makePrompt();
    // Armed first because messageBox() on this thread does not return until the box is answered.
    // Handing the call to the own event loop and waiting for it would hang here.
    answerNextBox(QStringLiteral("OK"));
    EXPECT_EQ(m_prompt->messageBox("Done", "Vexel", MessageIcon::Information), MessageAnswer::Ok);
}

TEST_F(NotificationTest, AMessageBoxWhoseOwnerIsGoneAnswersCancel) {
    auto owner = std::make_unique<QWidget>();
    makePrompt();
    // A second prompt with an owner of its own, which can be destroyed without touching the
    // fixture's; makePrompt() is needed just for the notifier.
    QtUserPrompt prompt(owner.get(), *m_notifier);
    MessageAnswer answer = MessageAnswer::Ok;
    std::thread worker(
        [&] { answer = prompt.messageBox("Go on?", "Vexel", MessageButtons::OkCancel); });
    // The queued call dies with its owner before the event loop runs it.
    std::this_thread::sleep_for(200ms);
    // The sleep gives the worker time to queue its call but runs no events, so the box is never
    // shown. Destroying the owner must release the worker with Cancel, or the join() below would
    // never return.
    owner.reset();
    worker.join();
    EXPECT_EQ(answer, MessageAnswer::Cancel);
}

// The path is what the notice's "open-folder" action shows; an empty one leaves that action out.
DownloadNotice finishedNotice(const std::string& path) {
    return {NoticeKind::Finished, "Download finished", path, 3000};
}

DownloadNotice failedNotice() {
    return {NoticeKind::Failed, "Download failed", "", 3000};
}

TEST_F(NotificationTest, TheIconIsTheThemeNameOnceTheThemeHasIt) {
    const std::string fileUri = "file://" VEXEL_TEST_BINARY_DIR "/vexel.png";
    // As long as the theme lacks the icon, the notice names the file beside the program by URI.
    EXPECT_EQ(DesktopNotifier::appIcon().toStdString(), fileUri);
    const std::string apps = m_sandbox.path("data/icons/hicolor/128x128/apps");
    QDir().mkpath(QString::fromStdString(apps));
    // The icon is looked up in the sandbox's data directory. The file's content is no real image,
    // so its presence alone decides, and the second call must look again instead of repeating the
    // first answer.
    test::writeFile(apps + "/vexel.png", "png");
    EXPECT_EQ(DesktopNotifier::appIcon().toStdString(), "vexel");
}

// Switched off in the settings: no notice for a download, the others stay.
TEST_F(NotificationTest, DownloadNoticesSwitchedOffLeaveTheOtherNotices) {
    startServer(true);
    makePrompt();
    m_prompt->setDownloadNotices(false);
    std::thread worker([&] {
        m_prompt->downloadNotice(finishedNotice("/data/file.bin"));
        m_prompt->notify("A torrent file was received", 5000);
    });
    worker.join();
    ASSERT_EQ(notifyCalls(1).size(), 1u);
    // Time enough for a second one to arrive, were there one.
    spinUntil([] { return false; }, 500ms);
    // Download notices wait for the server's capabilities and can arrive after a plain notice
    // asked for later. That is why one call is first awaited, then more time allowed, and the
    // calls are read again.
    const std::vector<std::string> calls = notifyCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("A torrent file was received"), std::string::npos) << calls[0];
}

TEST_F(NotificationTest, DownloadNoticesCarryCategoryAndTheActionsTheServerOffers) {
    for (const bool withActions : {true, false}) {
        SCOPED_TRACE(withActions ? "server with actions" : "server without actions");
        // Each round has its own bus and notifier, because a notifier keeps the capabilities it
        // was told and would carry them over to the other server.
        test::Sandbox sandbox;
        test::PrivateBus bus(sandbox.root());
        ASSERT_TRUE(bus.startMock("notification_daemon", "org.freedesktop.Notifications",
                                  withActions ? R"({"capabilities": "body actions"})" : ""));
        const QString name = QStringLiteral("notification-actions");
        {
            // The inner block ends the prompt and the notifier before their connection is dropped
            // by name below.
            DesktopNotifier notifier(
                {}, QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name));
            QtUserPrompt prompt(&m_owner, notifier);
            std::thread worker([&] {
                prompt.downloadNotice(finishedNotice("/data/file.bin"));
                prompt.downloadNotice(failedNotice());
                prompt.notify("A torrent file was received", 5000);
                // Without a path there is nothing to show in a folder.
                prompt.downloadNotice(finishedNotice(""));
            });
            worker.join();
            std::vector<std::string> calls;
            spinUntil([&] {
                calls = bus.waitForCalls("notification_daemon", "Notify", 4, 0ms);
                return calls.size() >= 4;
            });
            ASSERT_EQ(calls.size(), 4u);
            // The plain notice needs no capabilities and goes out first.
            const std::string plain = calls[0];
            // The download notices were held back until the capabilities were known, then sent in
            // the order they were asked for: finished, failed, finished without a path.
            std::vector<std::string> downloads(calls.begin() + 1, calls.end());
            EXPECT_NE(plain.find("\"A torrent file was received\" [] "), std::string::npos)
                << plain;
            EXPECT_EQ(plain.find("category"), std::string::npos) << plain;
            for (const std::string& call : calls) {
                EXPECT_NE(call.find(R"("desktop-entry": "vexel")"), std::string::npos) << call;
                EXPECT_EQ(call.find(R"(Notify "Vexel" 0 "" )"), std::string::npos) << call;
            }
            const std::string finished = downloads[0];
            const std::string failed = downloads[1];
            const std::string noPath = downloads[2];
            EXPECT_NE(finished.find(R"("category": "transfer.complete")"), std::string::npos);
            EXPECT_NE(failed.find(R"("category": "transfer.error")"), std::string::npos);
            EXPECT_NE(noPath.find(R"("category": "transfer.complete")"), std::string::npos);
            if (withActions) {
                // Actions are listed as pairs of key and label. "default" is what a click on the
                // notification itself invokes; "open-folder" is added when there is a path.
                EXPECT_NE(finished.find(R"("Download finished" ["default", "Vexel Downloads", )"
                                        R"("open-folder", "Open folder"])"),
                          std::string::npos)
                    << finished;
                EXPECT_NE(failed.find(R"("Download failed" ["default", "Vexel Downloads"])"),
                          std::string::npos)
                    << failed;
                EXPECT_NE(noPath.find(R"("Download finished" ["default", "Vexel Downloads"])"),
                          std::string::npos)
                    << noPath;
            } else {
                for (const std::string& call : downloads) {
                    EXPECT_NE(call.find("\" [] {"), std::string::npos) << call;
                }
            }
            // Asked once, and cached for the notices after it.
            prompt.downloadNotice(failedNotice());
            spinUntil([&] {
                return bus.waitForCalls("notification_daemon", "Notify", 5, 0ms).size() >= 5;
            });
            const std::string log = test::readFile(bus.mockLog("notification_daemon"));
            EXPECT_NE(log.find("GetCapabilities"), std::string::npos) << log;
            // The first and the last occurrence are the same, so the capabilities were asked for
            // exactly once in five notices.
            EXPECT_EQ(log.find("GetCapabilities"), log.rfind("GetCapabilities")) << log;
        }
        // The name is used again in the next round, which would otherwise get the connection to
        // this round's bus.
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST_F(NotificationTest, ActionsOpenTheFolderAndTheDownloadsWindowUntilClosed) {
    startServer(true);
    ASSERT_TRUE(m_bus.startFileManagerStandIn());
    makePrompt();
    // The name has a space, brackets and a character outside ASCII to test the URI: the space
    // becomes %20, 完 becomes its three bytes %E5%AE%8C, and the brackets stay.
    const std::string file = m_sandbox.path("dl (1) 完.bin");
    test::writeFile(file, "x");
    m_prompt->downloadNotice(finishedNotice(file));
    m_prompt->downloadNotice(failedNotice());
    // Both notices must have reached the server before the signals, which refer to them by number:
    // 1 is the finished download, 2 the failed one.
    ASSERT_EQ(notifyCalls(2).size(), 2u);
    // The mock numbers its notifications from 1.
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'open-folder'>]");
    const auto shown = fileManagerCalls(1);
    ASSERT_EQ(shown.size(), 1u);
    // A URI in its encoded form, as the interface asks for.
    EXPECT_EQ(shown[0], "ShowItems file://" + m_sandbox.root() + "/dl%20(1)%20%E5%AE%8C.bin | ");

    // The same key leads to different places: for the finished download to the downloads window,
    // for the failed one to the failed downloads.
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'default'>]");
    serverSignal("ActionInvoked", "us", "[<uint32 2>, <'default'>]");
    // Unknown keys and notifications of others do nothing.
    serverSignal("ActionInvoked", "us", "[<uint32 2>, <'open-folder'>]");
    serverSignal("ActionInvoked", "us", "[<uint32 77>, <'default'>]");
    // Closed: its actions are gone.
    serverSignal("NotificationClosed", "uu", "[<uint32 1>, <uint32 2>]");
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'default'>]");
    // Waits for a third request although two are expected. This gives wrong ones a full second to
    // show up, and normally the limit ends the wait.
    spinUntil([this] { return m_requests.size() >= 3; }, 1s);
    EXPECT_EQ(m_requests, (std::vector<std::string>{"downloads window", "failed downloads"}));
    // Still the one call from the first click: "open-folder" on the failed notice, which never
    // offered it, reached no file manager.
    EXPECT_EQ(fileManagerCalls(1).size(), 1u);
    EXPECT_TRUE(m_openedFolders.empty());
}

TEST_F(NotificationTest, WithoutAFileManagerOpenFolderOpensTheFolder) {
    startServer(true);
    makePrompt();
    const std::string folder = m_sandbox.path("torrent folder");
    QDir().mkpath(QString::fromStdString(folder));
    test::writeFile(m_sandbox.path("single.iso"), "x");
    m_prompt->downloadNotice(finishedNotice(m_sandbox.path("single.iso")));
    m_prompt->downloadNotice(finishedNotice(folder));
    ASSERT_EQ(notifyCalls(2).size(), 2u);
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'open-folder'>]");
    serverSignal("ActionInvoked", "us", "[<uint32 2>, <'open-folder'>]");
    spinUntil([this] { return m_openedFolders.size() >= 2; });
    // A file's own folder; a torrent's folder itself.
    EXPECT_EQ(
        m_openedFolders,
        (std::vector<std::string>{
            QDir(QString::fromStdString(m_sandbox.root())).canonicalPath().toStdString(), folder}));
}

TEST_F(NotificationTest, ACopiedLinkIsOfferedWithADownloadActionThatGivesItBackOnce) {
    ASSERT_TRUE(m_bus.startMock("notification_daemon", "org.freedesktop.Notifications",
                                R"({"capabilities": "body body-markup actions"})"));
    makePrompt();
    std::vector<std::string> requested;
    QObject::connect(&*m_notifier, &DesktopNotifier::linkDownloadRequested,
                     [&](const QString& link) { requested.push_back(link.toStdString()); });
    // The link has 52 + 200 + 6 = 258 characters. It is shown with 100: the first 66, one ellipsis
    // and the last 33, counted before "&", "<" and ">" are escaped.
    const std::string link =
        "magnet:?xt=urn:btih:0123456789abcdef&dn=a<b>.iso&tr=" + std::string(200, 't') + "&end=1";
    m_notifier->offerLink(QString::fromStdString(link), 20000);
    m_notifier->offerLink(QStringLiteral("http://host/short"), 20000);
    const auto calls = notifyCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    // Elided in its middle to the longest shown length, and escaped for a
    // server that reads markup.
    const std::string shown = "magnet:?xt=urn:btih:0123456789abcdef&amp;dn=a&lt;b&gt;.iso&amp;tr=" +
                              std::string(14, 't') + "…" + std::string(27, 't') + "&amp;end=1";
    EXPECT_NE(calls[0].find(R"("Download with Vexel?" ")" + shown +
                            R"(" ["download-link", "Download"] {"desktop-entry": "vexel"} 20000)"),
              std::string::npos)
        << calls[0];
    // A link below the limit is shown whole.
    EXPECT_NE(calls[1].find(R"("Download with Vexel?" "http://host/short" ["download-link", )"),
              std::string::npos)
        << calls[1];

    // A link offer has no "default" action, so this signal must neither start a download nor open
    // a window.
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'default'>]");
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'download-link'>]");
    // A second click on the same notification adds nothing more.
    serverSignal("ActionInvoked", "us", "[<uint32 1>, <'download-link'>]");
    serverSignal("ActionInvoked", "us", "[<uint32 2>, <'download-link'>]");
    spinUntil([&] { return requested.size() >= 3; }, 1s);
    // What comes back is the link as it was offered, neither shortened nor escaped, and once per
    // notification in spite of the second click.
    EXPECT_EQ(requested, (std::vector<std::string>{link, "http://host/short"}));
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(m_fallbacks.empty());
}

TEST_F(NotificationTest, WithoutActionsACopiedLinkIsNotOfferedAnywhere) {
    for (const bool withServer : {true, false}) {
        SCOPED_TRACE(withServer ? "server without actions" : "no server");
        test::Sandbox sandbox;
        test::PrivateBus bus(sandbox.root());
        if (withServer) {
            ASSERT_TRUE(bus.startMock("notification_daemon", "org.freedesktop.Notifications"));
        }
        const QString name = QStringLiteral("notification-offers");
        {
            // Declared before the notifier, whose callback refers to it, so it outlives the
            // notifier.
            std::vector<std::string> fallbacks;
            DesktopNotifier notifier(
                [&](const QString& text, int) { fallbacks.push_back(text.toStdString()); },
                QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name));
            test::LogCapture log;
            notifier.offerLink(QStringLiteral("http://host/a"), 20000);
            // A second offer is made to see that the log does not repeat its message.
            notifier.offerLink(QStringLiteral("http://host/b"), 20000);
            // A plain notice after them shows the offers had their turn.
            notifier.notify(QStringLiteral("after"), 3000);
            // The two rounds end differently: without a server the plain notice lands in the
            // fallback, with one it reaches the mock and the log has its message.
            spinUntil([&] {
                return !fallbacks.empty() ||
                       (withServer &&
                        !bus.waitForCalls("notification_daemon", "Notify", 1, 0ms).empty() &&
                        log.text().find("offers no actions") != std::string::npos);
            });
            QApplication::processEvents(QEventLoop::AllEvents, 100);
            if (withServer) {
                const auto calls = bus.waitForCalls("notification_daemon", "Notify", 1, 0ms);
                // The single call is the plain notice, so neither link was sent to a server that
                // could show no button for it.
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_NE(calls[0].find(R"("Vexel" "after")"), std::string::npos) << calls[0];
            }
            // Without a server the plain notice falls back to the tray while the links are
            // dropped, since a tray message would not offer the download.
            EXPECT_EQ(fallbacks,
                      withServer ? std::vector<std::string>{} : std::vector<std::string>{"after"});
            const std::string lines = log.text();
            if (withServer) {
                // Said once, not for every copied link.
                EXPECT_NE(lines.find("offers no actions"), std::string::npos) << lines;
                EXPECT_EQ(lines.find("offers no actions"), lines.rfind("offers no actions"));
            }
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

}  // namespace
}  // namespace vexel
