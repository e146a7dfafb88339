// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "core/status/BalloonText.h"
#include "gui/QtUserPrompt.h"
#include "platform/UserPrompt.h"
#include "platform/dbus/DesktopNotifier.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

const QString kConnection = QStringLiteral("notification-test");

// Notices go to a notification server mock on a private session bus.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_bus.address().empty()); }

    void TearDown() override {
        m_prompt.reset();
        m_notifier.reset();
        QDBusConnection::disconnectFromBus(kConnection);
    }

    void makePrompt() {
        m_notifier.emplace(
            [this](const QString& text, int timeoutMs) {
                m_fallbacks.emplace_back(text.toStdString(), timeoutMs);
            },
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()), kConnection));
        m_prompt.emplace(&m_owner, *m_notifier);
    }

    // Runs the event loop until `done` holds or the limit passes.
    template <typename Done>
    static void spinUntil(Done done, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    std::vector<std::string> notifyCalls(std::size_t count) {
        std::vector<std::string> calls;
        spinUntil([&] {
            calls = m_bus.waitForCalls("notification_daemon", "Notify", count, 0ms);
            return calls.size() >= count;
        });
        return calls;
    }

    test::Sandbox m_sandbox;
    test::PrivateBus m_bus{m_sandbox.root()};
    QWidget m_owner;
    std::optional<DesktopNotifier> m_notifier;
    std::optional<QtUserPrompt> m_prompt;
    std::vector<std::pair<std::string, int>> m_fallbacks;
};

TEST_F(NotificationTest, EachKindOfNoticeBecomesOneNotifyCallWithItsTimeout) {
    ASSERT_TRUE(m_bus.startMock("notification_daemon", "org.freedesktop.Notifications"));
    makePrompt();
    // Engine events stay 3 s, notices about handed-over files 5 s; the worker
    // thread asks for them, the user-interface thread sends them.
    std::thread worker([this] {
        m_prompt->balloon("Download finished", 3000);
        m_prompt->balloon("下载完成", 3000);
        m_prompt->balloon("Got a BitTorrent task", 5000);
    });
    worker.join();

    const auto calls = notifyCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    // dbusmock logs: app name, replaces id, icon, title, text, actions, hints, time-out.
    EXPECT_NE(calls[0].find(R"(Notify "Vexel" 0 "" "Vexel" "Download finished" [] {} 3000)"),
              std::string::npos)
        << calls[0];
    EXPECT_NE(calls[1].find(R"("Vexel" "下载完成" [] {} 3000)"), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find(R"("Vexel" "Got a BitTorrent task" [] {} 5000)"), std::string::npos)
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
    m_prompt->balloon(text, 3000);
    const auto calls = notifyCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    std::string cut;
    for (int i = 0; i < 255; ++i) {
        cut += "完";
    }
    EXPECT_NE(calls[0].find("\"" + cut + "\""), std::string::npos);
}

TEST(BalloonText, CutsOnCharacterBoundaries) {
    EXPECT_EQ(cutBalloonText(std::string(300, 'a')), std::string(255, 'a'));
    EXPECT_EQ(cutBalloonText(std::string(255, 'a')), std::string(255, 'a'));
    // A 4-byte character as the 256th is left out whole.
    const std::string text = std::string(254, 'a') + "é" + "😀";
    EXPECT_EQ(cutBalloonText(text), std::string(254, 'a') + "é");
}

TEST_F(NotificationTest, WithoutANotificationServerTheTrayShowsTheNotice) {
    makePrompt();
    m_prompt->balloon("Download failed", 3000);
    spinUntil([this] { return !m_fallbacks.empty(); });
    ASSERT_EQ(m_fallbacks.size(), 1u);
    EXPECT_EQ(m_fallbacks[0], std::make_pair(std::string("Download failed"), 3000));
}

// Clicks the button with this text in the first message box that opens.
void answerNextBox(const QString& buttonText) {
    QTimer::singleShot(50, [buttonText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == buttonText) {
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
    MessageAnswer answer = MessageAnswer::Ok;
    std::thread worker([&] {
        answer =
            m_prompt->messageBox("Go on?", "Vexel", MessageButtons::YesNo | MessageIcon::Question);
        answered = true;
    });
    answerNextBox(QStringLiteral("No"));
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
    answerNextBox(QStringLiteral("OK"));
    EXPECT_EQ(m_prompt->messageBox("Done", "Vexel", MessageIcon::Information), MessageAnswer::Ok);
}

TEST_F(NotificationTest, AMessageBoxWhoseOwnerIsGoneAnswersCancel) {
    auto owner = std::make_unique<QWidget>();
    makePrompt();
    QtUserPrompt prompt(owner.get(), *m_notifier);
    MessageAnswer answer = MessageAnswer::Ok;
    std::thread worker(
        [&] { answer = prompt.messageBox("Go on?", "Vexel", MessageButtons::OkCancel); });
    // The queued call dies with its owner before the event loop runs it.
    std::this_thread::sleep_for(200ms);
    owner.reset();
    worker.join();
    EXPECT_EQ(answer, MessageAnswer::Cancel);
}

}  // namespace
}  // namespace vexel
