// SPDX-License-Identifier: MIT
// The client's HTTP transport against answers and faults a real engine cannot
// be made to give on demand: other framings, connections closed at the wrong
// moment, an engine that answers late or never.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "core/rpc/RpcClient.h"
#include "tests/core/rpc/FakeRpcServer.h"
#include "tests/support/LogCapture.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::FakeRpcServer;
using Then = FakeRpcServer::Turn::Then;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "kelpmoonbrigadex";
const std::string kStat = R"({"id":"xtvng","jsonrpc":"2.0","result":{"numActive":"0"}})";

// Waits until the server has `count` requests, at most two seconds.
bool received(const FakeRpcServer& server, std::size_t count) {
    const auto deadline = Clock::now() + 2s;
    while (server.bodies().size() < count && Clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    return server.bodies().size() >= count;
}

std::string hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

// The answer in two chunks, with an extension and a trailer.
std::string chunked(const std::string& body) {
    const std::string first = body.substr(0, 5);
    const std::string rest = body.substr(5);
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(first.size()) +
           ";x=y\r\n" + first + "\r\n" + hex(rest.size()) + "\r\n" + rest +
           "\r\n0\r\nX-Trailer: t\r\n\r\n";
}

TEST(RpcClientTransportTest, EveryFramingOfAnAnswerIsRead) {
    struct Case {
        const char* name;
        std::string raw;
        Then then;
        // Connections for the scripted request and a normal one after it.
        long connections;
    };
    const Case cases[] = {
        {"length", FakeRpcServer::httpAnswer(kStat), Then::KeepOpen, 1},
        {"chunked", chunked(kStat), Then::KeepOpen, 1},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + FakeRpcServer::httpAnswer(kStat),
         Then::KeepOpen, 1},
        {"until close", "HTTP/1.0 200 OK\r\n\r\n" + kStat, Then::Close, 2},
        {"length, then close",
         "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(kStat.size()) +
             "\r\n\r\n" + kStat,
         Then::Close, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        FakeRpcServer server(kStat);
        server.script({{c.raw, c.then}});
        RpcClient rpc;
        ASSERT_TRUE(rpc.initial(kSecret, server.port()));
        EXPECT_TRUE(rpc.getGlobalStat().is_object()) << log.text();
        EXPECT_TRUE(rpc.getGlobalStat().is_object()) << log.text();
        EXPECT_EQ(rpc.connectionsOpened(), c.connections);
        EXPECT_EQ(server.bodies().size(), 2u);
    }
}

// A request whose answer had begun may have been carried out: it fails and is
// not sent again, and the next request gets a new connection.
TEST(RpcClientTransportTest, AnswerBrokenOffOnAKeptConnectionFailsWithoutResending) {
    const std::string answer = FakeRpcServer::httpAnswer(kStat);
    const std::string cuts[] = {
        answer.substr(0, 10),
        answer.substr(0, answer.find("\r\n\r\n") + 4),
        answer.substr(0, answer.size() - 5),
        "not HTTP at all\r\n\r\n",
    };
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(cut);
        test::LogCapture log;
        FakeRpcServer server(kStat);
        RpcClient rpc;
        ASSERT_TRUE(rpc.initial(kSecret, server.port()));
        ASSERT_TRUE(rpc.getGlobalStat().is_object());
        server.script({{cut, Then::Close}});

        const auto start = Clock::now();
        EXPECT_TRUE(rpc.getGlobalStat().is_null());
        EXPECT_LT(Clock::now() - start, 2s);
        EXPECT_EQ(server.bodies().size(), 2u);
        EXPECT_NE(log.text().find("rpc error(aria2.getGlobalStat): the answer broke off"),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(log.text().find(kSecret), std::string::npos);

        EXPECT_TRUE(rpc.getGlobalStat().is_object());
        EXPECT_EQ(rpc.connectionsOpened(), 2);
    }
}

// The engine closed the kept connection (idle, or it restarted) before any of
// the answer: the request goes again, once, on a new connection.
TEST(RpcClientTransportTest, KeptConnectionClosedBeforeAnswerIsReplacedOnce) {
    struct Case {
        const char* name;
        // The turns from the first request on.
        std::vector<FakeRpcServer::Turn> turns;
        bool answered;
        std::size_t requests;
        long connections;
    };
    const Case cases[] = {
        // Closed after answering: the next request meets a closed connection
        // and never reaches the server there.
        {"closed while idle", {{FakeRpcServer::httpAnswer(kStat), Then::Close}}, true, 2, 2},
        // Closed on reading the request, without a byte back.
        {"closed on the request",
         {{FakeRpcServer::httpAnswer(kStat), Then::KeepOpen}, {"", Then::Close}},
         true,
         3,
         2},
        // The new connection fails the same way: no third try.
        {"closed twice",
         {{FakeRpcServer::httpAnswer(kStat), Then::KeepOpen}, {"", Then::Close}, {"", Then::Close}},
         false,
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRpcServer server(kStat);
        server.script(c.turns);
        RpcClient rpc;
        ASSERT_TRUE(rpc.initial(kSecret, server.port()));
        ASSERT_TRUE(rpc.getGlobalStat().is_object());
        EXPECT_EQ(rpc.getGlobalStat().is_object(), c.answered);
        EXPECT_EQ(rpc.requestsSent(), 2);
        EXPECT_EQ(server.bodies().size(), c.requests);
        EXPECT_EQ(rpc.connectionsOpened(), c.connections);
    }
}

TEST(RpcClientTransportTest, NewConnectionClosedWithoutAnswerIsNotResent) {
    FakeRpcServer server(kStat);
    server.script({{"", Then::Close}});
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));
    EXPECT_TRUE(rpc.getGlobalStat().is_null());
    EXPECT_EQ(server.bodies().size(), 1u);
}

TEST(RpcClientTransportTest, SilentEngineTimesOutAndTheConnectionIsClosed) {
    test::LogCapture log;
    FakeRpcServer server(kStat);
    constexpr auto kLimit = 300ms;
    RpcClient rpc(kLimit);
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));
    ASSERT_TRUE(rpc.getGlobalStat().is_object());
    // Silent from the start (on the kept connection), and silent after the
    // head of an answer.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 80\r\n\r\n";
    server.script({{"", Then::Hang}, {head, Then::Hang}});

    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        EXPECT_FALSE(rpc.changeGlobalOption("split", "5"));
        const auto took = Clock::now() - start;
        EXPECT_GE(took, kLimit);
        EXPECT_LT(took, kLimit + 1s);
    }
    EXPECT_NE(log.text().find("rpc error(aria2.changeGlobalOption): no answer in time, "
                              "connection closed"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find(kSecret), std::string::npos);
    // Timed-out requests are not sent again; the next one has a new connection.
    EXPECT_TRUE(rpc.getGlobalStat().is_object());
    EXPECT_EQ(server.bodies().size(), 4u);
    EXPECT_EQ(rpc.connectionsOpened(), 3);
}

// An answer that takes seconds (a long list, a busy engine) holds up only the
// thread that asked: the others' requests go over connections of their own.
TEST(RpcClientTransportTest, SlowAnswerHoldsUpOnlyTheThreadThatAsked) {
    FakeRpcServer server(kStat);
    constexpr auto kSlow = 1500ms;
    server.script({{FakeRpcServer::httpAnswer(kStat), Then::KeepOpen, kSlow}});
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));
    std::atomic<bool> slowAnswered{false};
    std::thread slow([&] {
        EXPECT_TRUE(rpc.tellStatus("2089b05ecca3d829", {"gid"}).is_object());
        slowAnswered = true;
    });
    ASSERT_TRUE(received(server, 1));

    const auto start = Clock::now();
    for (int poll = 0; poll < 10; ++poll) {
        EXPECT_TRUE(rpc.getGlobalStat().is_object()) << poll;
    }
    EXPECT_LT(Clock::now() - start, kSlow / 3);
    EXPECT_FALSE(slowAnswered);
    slow.join();
    EXPECT_TRUE(slowAnswered);
    EXPECT_EQ(server.bodies().size(), 11u);
    EXPECT_EQ(rpc.connectionsOpened(), 2);
}

// Each thread reads the outcome of its own last request: an engine's watch
// judges its own poll, not another thread's that ended meanwhile.
TEST(RpcClientTransportTest, EachThreadSeesTheOutcomeOfItsOwnRequest) {
    FakeRpcServer server(kStat);
    server.script({{"", Then::Hang}});
    RpcClient rpc(400ms);
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));
    TransportOutcome hung = TransportOutcome::Answered;
    std::thread silent([&] {
        EXPECT_TRUE(rpc.getGlobalStat().is_null());
        hung = rpc.lastTransport().outcome;
    });
    ASSERT_TRUE(received(server, 1));
    EXPECT_TRUE(rpc.getGlobalStat().is_object());
    silent.join();
    EXPECT_EQ(hung, TransportOutcome::TimedOut);
    EXPECT_EQ(rpc.lastTransport().outcome, TransportOutcome::Answered);
}

}  // namespace
}  // namespace vexel
