// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "core/rpc/RpcClient.h"
#include "core/status/StatusPoll.h"
#include "platform/dbus/LogindPowerControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Feeds replies to StatusPoll and checks the speed text, the numbers handed on, the request to
// power off and whether the poll goes on. Most tests put a reply in m_reply, call pollStatus and
// then look at m_texts and at the PowerOff calls that the mock received; the last one polls a
// running engine instead. m_autoShutdown arms the shutdown. This constant has to match the logged
// line letter for letter, or the test that expects no such line would pass for the wrong reason.
constexpr const char* kShutdownLine = "Sytem operation: downloads are finished and auto shutdown";

// A poll against a logind mock on a private bus: the machine's real logind is
// never reachable from here.
class StatusPollTest : public ::testing::Test {
protected:
    // The mock is started before the connection is made, so login1 already has an owner when the
    // power control is built. That is why m_power is optional and filled here.
    void SetUp() override {
        ASSERT_TRUE(m_bus.startMock("logind", "org.freedesktop.login1"));
        m_power.emplace(QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()),
                                                      QStringLiteral("status-poll-test")));
    }

    // The power control goes before its connection is closed. Qt keeps connections by name and
    // would hand the old one to the next test, whose bus is a different one, if the name were not
    // released here.
    void TearDown() override {
        m_power.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("status-poll-test"));
    }

    // The lambdas reach m_reply and m_texts through the fixture, so a test can change the reply
    // between two polls of the same object.
    StatusPoll poll() {
        return StatusPoll([this] { return m_reply; }, *m_power, m_autoShutdown,
                          [this](const std::string& text) { m_texts.push_back(text); });
    }

    // Counts the calls since the bus started, not since the last check. When none is expected, 200
    // ms gives a stray call time to arrive; otherwise the wait can last up to 5 s.
    std::size_t powerOffCalls(std::size_t expected) {
        return m_bus.waitForCalls("logind", "PowerOff", expected, expected == 0 ? 200ms : 5s)
            .size();
    }

    test::Sandbox m_sandbox;
    test::PrivateBus m_bus{m_sandbox.root()};
    std::optional<LogindPowerControl> m_power;
    std::atomic<bool> m_autoShutdown{false};
    json m_reply;
    std::vector<std::string> m_texts;
};

TEST_F(StatusPollTest, ReadsTheSpeedFromTheEnginesDecimalTexts) {
    // Text is read up to the first character that is not part of the number: " 512kB" is 512 and
    // "fast" is 0. A number too large for 32 bits stops at 2147483647, shown as 2.00GB/s. A
    // negative speed gives an empty text, and a JSON number is accepted like a text.
    const std::vector<std::pair<json, std::string>> cases{
        {{{"downloadSpeed", "2048"}, {"numActive", "1"}}, "2.00KB/s"},
        {{{"numActive", "1"}}, "  0B/s  "},
        {{{"downloadSpeed", "-5"}}, ""},
        {{{"downloadSpeed", 4096}}, "4.00KB/s"},
        {{{"downloadSpeed", " 512kB"}}, "512B/s"},
        {{{"downloadSpeed", "fast"}}, "  0B/s  "},
        {{{"downloadSpeed", "99999999999"}}, "2.00GB/s"},
    };
    m_autoShutdown = true;
    StatusPoll status = poll();
    for (const auto& [reply, text] : cases) {
        m_reply = reply;
        // The shutdown is armed, so one active download is put into each reply to keep any case
        // from powering off.
        m_reply["numActive"] = "1";
        status.pollStatus();
        ASSERT_FALSE(m_texts.empty());
        EXPECT_EQ(m_texts.back(), text) << reply.dump();
    }
    EXPECT_EQ(powerOffCalls(0), 0u);
}

TEST_F(StatusPollTest, HandsOnTheNumbersOfEveryAnsweredPoll) {
    // Declared before status, whose callback writes into it.
    std::vector<GlobalStatus> seen;
    StatusPoll status([this] { return m_reply; }, *m_power, m_autoShutdown,
                      [this](const std::string& text) { m_texts.push_back(text); },
                      [&seen](const GlobalStatus& numbers) { seen.push_back(numbers); });
    // With both stopped counts present the total is used: 1234, not 1000.
    const json busy = {{"downloadSpeed", "2048"}, {"uploadSpeed", "512"},
                       {"numActive", "2"},        {"numWaiting", "3"},
                       {"numStopped", "1000"},    {"numStoppedTotal", "1234"}};
    const std::vector<std::pair<json, GlobalStatus>> cases{
        {busy, {2048, 512, 2, 3, 1234}},
        // The same again: the text is not handed on, the numbers are.
        {busy, {2048, 512, 2, 3, 1234}},
        // An older engine without the total; broken and negative members.
        {{{"downloadSpeed", "-5"}, {"uploadSpeed", "x"}, {"numActive", 1}, {"numStopped", "7"}},
         {0, 0, 1, 0, 7}},
        {json::object(), {}},
    };
    for (const auto& [reply, expected] : cases) {
        m_reply = reply;
        status.pollStatus();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), expected) << reply.dump();
    }
    // Each answered poll adds one entry here, while m_texts grows only when the text differs from
    // the one before.
    EXPECT_EQ(seen.size(), cases.size());
    EXPECT_LT(m_texts.size(), cases.size());
    // No answer: nothing to hand on.
    m_reply = json();
    status.pollStatus();
    EXPECT_EQ(seen.size(), cases.size());
}

TEST_F(StatusPollTest, ActiveCountReadsLikeTheSpeed) {
    EXPECT_EQ(StatusPoll::readCount(json{{"numActive", "3"}}, "numActive"), 3);
    EXPECT_EQ(StatusPoll::readCount(json{{"numActive", "x"}}, "numActive"), 0);
    EXPECT_EQ(StatusPoll::readCount(json::object(), "numActive"), 0);
    // readCount keeps the sign. The numbers handed on as GlobalStatus show 0 for a negative member
    // instead.
    EXPECT_EQ(StatusPoll::readCount(json{{"numActive", "-2"}}, "numActive"), -2);
}

TEST_F(StatusPollTest, PowersOffWhenNothingIsActiveEvenWithDownloadsWaiting) {
    test::LogCapture log;
    m_autoShutdown = true;
    // Three downloads wait, yet only the active count decides about powering off.
    m_reply = {{"downloadSpeed", "0"}, {"numActive", "0"}, {"numWaiting", "3"}};
    StatusPoll status = poll();
    status.pollStatus();

    // The request travels over the bus, so the test waits for it to reach the mock.
    const auto calls = m_bus.waitForCalls("logind", "PowerOff", 1, 5s);
    ASSERT_EQ(calls.size(), 1u);
    // PowerOff(false): no interactive question to the user.
    EXPECT_NE(calls[0].find("PowerOff False"), std::string::npos) << calls[0];
    EXPECT_NE(log.text().find(kShutdownLine), std::string::npos);

    // Asked again at every later poll while the condition holds.
    status.pollStatus();
    // Two in all: the call of the first poll is still counted.
    EXPECT_EQ(powerOffCalls(2), 2u);
}

TEST_F(StatusPollTest, NoShutdownWhileActiveOrNotArmed) {
    StatusPoll status = poll();
    // Each poll here lacks one of the two conditions: first a download is active, then the
    // shutdown is not armed.
    m_autoShutdown = true;
    m_reply = {{"downloadSpeed", "100"}, {"numActive", "1"}};
    status.pollStatus();
    m_autoShutdown = false;
    m_reply = {{"downloadSpeed", "0"}, {"numActive", "0"}};
    status.pollStatus();
    // A missing numActive reads as 0, so only the cleared flag holds the shutdown back.
    m_reply = {{"downloadSpeed", "0"}};
    status.pollStatus();
    EXPECT_EQ(powerOffCalls(0), 0u);
    // The second "0" poll changes nothing on screen and is not handed on.
    EXPECT_EQ(m_texts.size(), 2u);
}

TEST_F(StatusPollTest, UnreachableEngineKeepsTheLastTextAndMakesNoShutdownTest) {
    test::LogCapture log;
    m_autoShutdown = true;
    StatusPoll status = poll();
    m_reply = {{"downloadSpeed", "2048"}, {"numActive", "1"}};
    status.pollStatus();
    // A null reply has no numActive, which would read as 0. With the shutdown armed that would
    // power off, so an unanswered poll has to end before the test for it.
    m_reply = json();
    status.pollStatus();
    status.pollStatus();
    EXPECT_EQ(m_texts, std::vector<std::string>{"2.00KB/s"});
    EXPECT_EQ(powerOffCalls(0), 0u);
    EXPECT_EQ(log.text().find(kShutdownLine), std::string::npos);
}

TEST_F(StatusPollTest, TellsWhetherThePollMustGoOn) {
    struct Case {
        json reply;
        bool armed;
        bool goesOn;
    };
    // The poll may stop only after an answer with nothing active and nothing waiting, and with no
    // shutdown armed. Stopped downloads do not keep it going, and a missing numWaiting counts as
    // 0.
    const std::vector<Case> cases = {
        {{{"downloadSpeed", "0"}, {"numActive", "0"}, {"numWaiting", "0"}}, false, false},
        {{{"downloadSpeed", "0"}, {"numActive", "0"}, {"numStopped", "7"}}, false, false},
        {{{"downloadSpeed", "5"}, {"numActive", "1"}, {"numWaiting", "0"}}, false, true},
        {{{"downloadSpeed", "0"}, {"numActive", "0"}, {"numWaiting", "2"}}, false, true},
        // No answer: nothing is known, so the poll goes on.
        {json(), false, true},
        // An armed shutdown is asked for again at the next poll.
        {{{"downloadSpeed", "0"}, {"numActive", "0"}, {"numWaiting", "0"}}, true, true},
    };
    for (const auto& [reply, armed, goesOn] : cases) {
        m_reply = reply;
        m_autoShutdown = armed;
        // A new poll for each case, so no text remembered from the case before plays a part.
        StatusPoll status = poll();
        EXPECT_EQ(status.pollStatus(), goesOn) << reply.dump() << " armed " << armed;
    }
    m_autoShutdown = false;
}

TEST_F(StatusPollTest, AnIdleRealEngineShowsZeroAndLetsTheShutdownGo) {
    test::TestEngine engine(m_sandbox.path("engine"));
    ASSERT_TRUE(engine.start());
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
    m_autoShutdown = true;
    // Optional, so that a callback that never ran is not mistaken for one that handed on zeros.
    std::optional<GlobalStatus> numbers;
    StatusPoll status([&rpc] { return rpc.getGlobalStat(); }, *m_power, m_autoShutdown,
                      [this](const std::string& text) { m_texts.push_back(text); },
                      [&numbers](const GlobalStatus& seen) { numbers = seen; });
    status.pollStatus();
    EXPECT_EQ(m_texts, std::vector<std::string>{"  0B/s  "});
    EXPECT_EQ(numbers, GlobalStatus{});
    EXPECT_EQ(powerOffCalls(1), 1u);
}

}  // namespace
}  // namespace vexel
