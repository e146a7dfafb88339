// SPDX-License-Identifier: MIT
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/rpc/EngineNotification.h"
#include "core/rpc/NotificationListener.h"
#include "core/rpc/NotificationQueue.h"
#include "tests/core/rpc/TestWebSocketServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

// Checks how engine notifications travel from JSON text to queued events: first the parser alone,
// then the queue alone, then a listener connected to a local WebSocket server. The listener tests
// share one flow: start the listener, wait until the server sees the connection, send messages,
// then wait for the queue, because delivery happens in the background. This helper builds the
// well-formed message with a single gid that most of them send.
std::string notification(const std::string& method, const std::string& gid) {
    return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":[{"gid":")" + gid + R"("}]})";
}

// Waits until the queue holds `count` records.
bool waitForQueued(const NotificationQueue& queue, std::size_t count) {
    // 200 rounds of 25 ms give up after about 5 seconds. A true result means at least `count`
    // records, so tests that need an exact number check size() afterwards.
    for (int i = 0; i < 200; ++i) {
        if (queue.size() >= count) {
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

TEST(ParseEngineNotification, Table) {
    // An empty `event` has two meanings, which `malformed` tells apart: an unknown method in a
    // valid message gives no event and no error, while a broken message gives no event and an
    // error text.
    struct Case {
        std::string payload;
        std::optional<EngineEvent> event;
        bool malformed;
    };
    const std::vector<Case> cases = {
        {notification("aria2.onDownloadStart", "a1"), EngineEvent::DownloadStart, false},
        {notification("aria2.onDownloadPause", "a1"), EngineEvent::DownloadPause, false},
        {notification("aria2.onDownloadStop", "a1"), EngineEvent::DownloadStop, false},
        {notification("aria2.onDownloadComplete", "a1"), EngineEvent::DownloadComplete, false},
        {notification("aria2.onDownloadError", "a1"), EngineEvent::DownloadError, false},
        {notification("aria2.onBtDownloadComplete", "a1"), EngineEvent::BtDownloadComplete, false},
        {notification("aria2.onSomethingNew", "a1"), std::nullopt, false},
        {"not json at all", std::nullopt, true},
        {"[1,2]", std::nullopt, true},
        {R"({"jsonrpc":"2.0","result":"OK","id":"1"})", std::nullopt, true},
        {R"({"jsonrpc":"1.0","method":"aria2.onDownloadComplete","params":[{"gid":"a"}]})",
         std::nullopt, true},
        {R"({"jsonrpc":"2.0","method":"aria2.onDownloadComplete","params":[]})", std::nullopt,
         true},
        {R"({"jsonrpc":"2.0","method":"aria2.onDownloadComplete","params":[{"gid":"a"},{}]})",
         std::nullopt, true},
        {R"({"jsonrpc":"2.0","method":"aria2.onDownloadComplete","params":{"gid":"a"}})",
         std::nullopt, true},
        {R"({"jsonrpc":"2.0","method":"aria2.onDownloadComplete"})", std::nullopt, true},
    };
    for (const auto& [payload, event, malformed] : cases) {
        // Fresh for each case, so that an error from one payload cannot count for the next.
        std::string error;
        const auto parsed = parseEngineNotification(payload, error);
        // Both sides are optionals, so a payload that yields nothing compares equal to nullopt
        // instead of being dereferenced.
        EXPECT_EQ(parsed ? std::optional(parsed->event) : std::nullopt, event) << payload;
        EXPECT_EQ(!error.empty(), malformed) << payload;
    }
}

TEST(ParseEngineNotification, GidLosesItsQuotationMarks) {
    std::string error;
    EXPECT_EQ(
        parseEngineNotification(notification("aria2.onDownloadError", "2089b05ecca3d829"), error)
            ->gid,
        "2089b05ecca3d829");
    // A gid sent as a JSON number is accepted too and comes out as its digits.
    const auto numeric = parseEngineNotification(
        R"({"jsonrpc":"2.0","method":"aria2.onDownloadStart","params":[{"gid":12}]})", error);
    EXPECT_EQ(numeric->gid, "12");
}

TEST(NotificationQueue, KeepsOnlyNotifyingEventsInOrder) {
    NotificationQueue queue;
    for (const EngineEvent event :
         {EngineEvent::DownloadStart, EngineEvent::DownloadStart, EngineEvent::DownloadPause,
          EngineEvent::BtDownloadComplete, EngineEvent::DownloadStop, EngineEvent::DownloadComplete,
          EngineEvent::DownloadStart}) {
        queue.push({"g", event});
    }
    // Of the seven events pushed, only the BitTorrent completion and the plain completion are
    // held; starts, pause and stop leave no record.
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.takeNextWithNotification()->event, EngineEvent::BtDownloadComplete);
    EXPECT_EQ(queue.takeNextWithNotification()->event, EngineEvent::DownloadComplete);
    // Taking from an empty queue returns an empty result and does not wait.
    EXPECT_FALSE(queue.takeNextWithNotification());
    EXPECT_EQ(queue.size(), 0u);
}

// The member order matters: m_listener is built from m_queue and m_port, so both must come before
// it, and it is destroyed before the queue it fills. The port is chosen up front so that a test
// can start its server after the listener, or not at all.
class NotificationListenerTest : public ::testing::Test {
protected:
    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    const int m_port = test::freeTcpPort();
    NotificationQueue m_queue;
    NotificationListener m_listener{m_queue,
                                    "ws://127.0.0.1:" + std::to_string(m_port) + "/jsonrpc"};
};

TEST_F(NotificationListenerTest, MalformedMessageIsLoggedAndLaterEventsArrive) {
    test::TestWebSocketServer server(m_port);
    m_listener.start();
    ASSERT_TRUE(server.waitForConnections(1, 5s));

    server.sendToAll("{garbage");
    server.sendToAll(R"({"jsonrpc":"2.0","method":"aria2.onDownloadComplete","params":"x"})");
    server.sendToAll(notification("aria2.onUnknown", "u1"));
    server.sendToAll(notification("aria2.onDownloadComplete", "c1"));
    // The valid completion was sent last, so once it is queued the three messages before it have
    // been handled, and the checks on the queue and the log need no further wait.
    ASSERT_TRUE(waitForQueued(m_queue, 1));
    EXPECT_EQ(m_queue.takeNextWithNotification()->gid, "c1");
    EXPECT_EQ(m_queue.size(), 0u) << "the unknown method was queued";

    const std::string log = m_log.text();
    const auto first = log.find("rpc notiry error(ThreadNotify): ");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one past the first match demands a second entry, one for each of the two
    // malformed messages. The unknown method is not malformed and needs none.
    EXPECT_NE(log.find("rpc notiry error(ThreadNotify): ", first + 1), std::string::npos) << log;
}

TEST_F(NotificationListenerTest, ConnectsAgainAfterTheServerClosed) {
    test::TestWebSocketServer server(m_port);
    m_listener.start();
    ASSERT_TRUE(server.waitForConnections(1, 5s));
    server.closeAll();
    // The count includes the connection just closed, so reaching 2 shows that the listener came
    // back. Sending before that could leave the notification without a receiver.
    ASSERT_TRUE(server.waitForConnections(2, 5s));

    server.sendToAll(notification("aria2.onDownloadError", "e1"));
    ASSERT_TRUE(waitForQueued(m_queue, 1));
    EXPECT_EQ(m_queue.takeNextWithNotification()->event, EngineEvent::DownloadError);
    EXPECT_NE(m_log.text().find("rpc notify error(ThreadNotify): rpc client exit"),
              std::string::npos);
}

TEST_F(NotificationListenerTest, ReachesAServerThatStartsLater) {
    m_listener.start();
    // Nothing listens on the port during this pause, so the listener's first attempts have to
    // fail.
    std::this_thread::sleep_for(2s);
    test::TestWebSocketServer server(m_port);
    ASSERT_TRUE(server.waitForConnections(1, 8s));
    server.sendToAll(notification("aria2.onBtDownloadComplete", "b1"));
    ASSERT_TRUE(waitForQueued(m_queue, 1));
    // Each failed attempt while the server was away is not logged again.
    const std::string log = m_log.text();
    const std::string line = "rpc notify error(ThreadNotify): rpc client exit";
    // Accepts the line once or not at all. If it is missing, npos + 1 wraps to 0, and the second
    // search covers the whole log and again finds nothing.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// The test server is a fake engine here: the real one cannot be made to send
// thousands of events at once.
TEST_F(NotificationListenerTest, BurstOfStartsNeitherPilesUpNorDelaysTheNotifications) {
    constexpr int kStarts = 10000;
    test::TestWebSocketServer fakeEngine(m_port);
    m_listener.start();
    ASSERT_TRUE(fakeEngine.waitForConnections(1, 5s));

    for (int i = 0; i < kStarts; ++i) {
        fakeEngine.sendToAll(notification("aria2.onDownloadStart", "s" + std::to_string(i)));
        // The error follows start number 5000, with 4999 more starts behind it, so it has to get
        // through from the middle of the burst.
        if (i == kStarts / 2) {
            fakeEngine.sendToAll(notification("aria2.onDownloadError", "e1"));
        }
    }
    fakeEngine.sendToAll(notification("aria2.onDownloadComplete", "c1"));
    // Two records are expected from 10002 messages: the error and the completion.
    ASSERT_TRUE(waitForQueued(m_queue, 2));
    // Messages arrive in order: once the completion is queued, every start
    // before it has been handled, and none of them is held.
    EXPECT_EQ(m_queue.size(), 2u);
    EXPECT_EQ(m_queue.takeNextWithNotification()->gid, "e1");
    EXPECT_EQ(m_queue.takeNextWithNotification()->gid, "c1");
}

TEST_F(NotificationListenerTest, StopsWhileNoServerAnswers) {
    m_listener.start();
    // Gives the listener time to be busy with a server that is not there, so that stop() has to
    // interrupt it in that state.
    std::this_thread::sleep_for(300ms);
    m_listener.stop();
    // A second stop must be harmless, since the listener has already ended.
    m_listener.stop();
    EXPECT_EQ(m_queue.size(), 0u);
}

}  // namespace
}  // namespace vexel
