// SPDX-License-Identifier: MIT
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/DownloadEvents.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/rpc/NotificationListener.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LinkRequest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::addLink;

// The whole downloads flow against a real engine and a local web server: the
// runner submits, the engine downloads and announces, the listener queues and
// the download events, at the ticker's pace, ask for the notification.
class DownloadFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_served);
        test::writeFile(m_served + "/file.bin", std::string(200000, 'v'));
        m_web = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                     std::to_string(m_webPort), "--directory", m_served},
            m_sandbox.path("http.log"));
        ASSERT_TRUE(test::waitForPort(m_webPort, 10s));
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
        m_ticker.addJob([this] { return m_events.showNext(); });
        m_runner.setTicker(&m_ticker);
    }

    void startEngine() { ASSERT_TRUE(m_engine.start()); }

    bool waitUntilConnected() {
        for (int i = 0; i < 200 && !m_listener.connected(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return m_listener.connected();
    }

    void startProgram() {
        m_listener.start();
        m_runner.start();
    }

    std::string served(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(m_webPort) + "/" + name;
    }

    // Waits for the notification and prints how long after `since` it was asked for.
    bool notificationShown(const std::string& key, Clock::time_point since) {
        return !noticeShown(key, since).text.empty();
    }

    // The notification's record; its text is empty when none came.
    test::FakeUserPrompt::Shown noticeShown(const std::string& key, Clock::time_point since) {
        const auto shown = m_prompt.waitForNotification(translate(key), 30s);
        if (shown.text.empty()) {
            ADD_FAILURE() << "no notification " << key << "; log:\n" << m_log.text();
            return shown;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(shown.at - since);
        std::printf("%s asked for %lld ms after the push\n", key.c_str(),
                    static_cast<long long>(ms.count()));
        EXPECT_EQ(shown.timeoutMs, 3000);
        return shown;
    }

    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    const std::string m_served = m_sandbox.path("served");
    const int m_webPort = test::freeTcpPort();
    std::unique_ptr<test::ChildProcess> m_web;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    RpcClient m_rpc;
    test::FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    NotificationListener m_listener{
        m_notifications, "ws://127.0.0.1:" + std::to_string(m_engine.rpcPort()) + "/jsonrpc"};
    DownloadEvents m_events{m_rpc, m_prompt, m_notifications};
    Ticker m_ticker;
    RequestRunner m_runner{m_rpc, m_prompt};
};

TEST_F(DownloadFlowTest, LinkCompletesWithItsNotification) {
    startEngine();
    startProgram();
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    m_runner.pushRequest(addLink("  " + served("file.bin") + " "));
    const auto notice = noticeShown("download_finished_prompt", pushed);
    EXPECT_EQ(notice.kind, NoticeKind::Finished);
    // The folder action shows the file itself.
    EXPECT_EQ(notice.path, m_engine.downloadDir() + "/file.bin");
    EXPECT_EQ(std::filesystem::file_size(m_engine.downloadDir() + "/file.bin"), 200000u);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(DownloadFlowTest, MissingFileGivesTheErrorNotification) {
    startEngine();
    startProgram();
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    m_runner.pushRequest(addLink(served("missing.bin")));
    const auto notice = noticeShown("download_error_prompt", pushed);
    EXPECT_EQ(notice.kind, NoticeKind::Failed);
    EXPECT_EQ(notice.path, "");
}

TEST_F(DownloadFlowTest, FinishedAndFailedDownloadsAreKeptInTheHistory) {
    DownloadHistory history;
    ASSERT_TRUE(history.open(m_sandbox.path("state/history.sqlite")));
    m_events.setHistory(&history);
    startEngine();
    startProgram();
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    m_runner.pushRequest(addLink(served("file.bin")));
    m_runner.pushRequest(addLink(served("missing.bin")));
    ASSERT_TRUE(notificationShown("download_finished_prompt", pushed));
    ASSERT_TRUE(notificationShown("download_error_prompt", pushed));

    // What the engine forgets at its next start stays here.
    history.close();
    ASSERT_TRUE(history.open(m_sandbox.path("state/history.sqlite")));
    const std::vector<DownloadRow> entries = history.entries();
    ASSERT_EQ(entries.size(), 2u);
    std::map<std::string, DownloadRow> byName;
    for (const auto& entry : entries) {
        byName[entry.name] = entry;
    }
    EXPECT_EQ(byName["file.bin"].state, DownloadState::Complete);
    EXPECT_EQ(byName["file.bin"].totalLength, 200000u);
    EXPECT_EQ(byName["missing.bin"].state, DownloadState::Error);
    EXPECT_FALSE(byName["missing.bin"].errorCode.empty());
}

TEST_F(DownloadFlowTest, WebSeedTorrentGivesBothCompletionNotifications) {
    const std::string torrent = m_sandbox.path("http-named folder/ws.torrent");
    std::filesystem::create_directories(m_sandbox.path("http-named folder"));
    test::ChildProcess mktorrent(
        {"mktorrent", "-w", served("file.bin"), "-o", torrent, m_served + "/file.bin"},
        m_sandbox.path("mktorrent.log"));
    ASSERT_EQ(mktorrent.waitFor(10s), 0);
    startEngine();
    startProgram();
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    // A local path, although a folder name holds "http".
    m_runner.pushRequest(addLink(torrent));
    EXPECT_TRUE(notificationShown("bt_download_finished_prompt", pushed));
    EXPECT_TRUE(notificationShown("download_finished_prompt", pushed));
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(DownloadFlowTest, MultiFileTorrentNoticeNamesTheTorrentsFolder) {
    // Web seeds of a multi-file torrent are folder addresses: the engine adds
    // the torrent's name and each file's path.
    std::filesystem::create_directories(m_served + "/two files/sub");
    test::writeFile(m_served + "/two files/a.bin", std::string(50000, 'a'));
    test::writeFile(m_served + "/two files/sub/b.bin", std::string(70000, 'b'));
    const std::string torrent = m_sandbox.path("two.torrent");
    test::ChildProcess mktorrent(
        {"mktorrent", "-w", served(""), "-o", torrent, m_served + "/two files"},
        m_sandbox.path("mktorrent.log"));
    ASSERT_EQ(mktorrent.waitFor(10s), 0);
    startEngine();
    startProgram();
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    m_runner.pushRequest(addLink(torrent));
    for (const char* key : {"bt_download_finished_prompt", "download_finished_prompt"}) {
        const auto notice = noticeShown(key, pushed);
        EXPECT_EQ(notice.kind, NoticeKind::Finished) << key;
        EXPECT_EQ(notice.path, m_engine.downloadDir() + "/two files") << key;
    }
    EXPECT_EQ(std::filesystem::file_size(m_engine.downloadDir() + "/two files/sub/b.bin"), 70000u);
}

TEST_F(DownloadFlowTest, EngineStartedAfterTheListenerStillDeliversEvents) {
    startProgram();
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(m_listener.connected());
    startEngine();
    // Events of downloads that end before the listener's next attempt are lost.
    ASSERT_TRUE(waitUntilConnected());
    const auto pushed = Clock::now();
    m_runner.pushRequest(addLink(served("file.bin")));
    EXPECT_TRUE(notificationShown("download_finished_prompt", pushed));
}

TEST_F(DownloadFlowTest, MissingTorrentFileIsReported) {
    startEngine();
    startProgram();
    m_runner.pushRequest(addLink(m_sandbox.path("absent.torrent")));
    m_runner.pushRequest(Exit{});
    m_runner.join();
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
    ASSERT_EQ(m_prompt.notifications().size(), 1u);
    EXPECT_EQ(m_prompt.notifications()[0].kind, NoticeKind::Failed);
    EXPECT_EQ(m_prompt.notifications()[0].text,
              translate("download_error") + "\n" + translate("torrent_unreadable"));
}

}  // namespace
}  // namespace vexel
