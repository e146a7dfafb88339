// SPDX-License-Identifier: MIT
// The scheduler against a real aria2c and a local web server, on a clock the
// test sets (FakeWallClock): the engine's global limits follow the plan and
// come back after it, and the queue closes and opens, giving back only what
// it paused and what was added while it was closed.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadLink.h"
#include "core/downloads/LinkSubmission.h"
#include "core/rpc/RpcClient.h"
#include "core/schedule/Scheduler.h"
#include "platform/WallClock.h"
#include "tests/core/schedule/BerlinTime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRequests.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::wallClock;

// Stands in for the system's clock: the test moves it.
class FakeWallClock : public WallClock {
public:
    std::time_t now() const override { return m_now; }
    void set(std::time_t now) { m_now = now; }

private:
    std::time_t m_now = 0;
};

class SchedulerEngineTest : public test::BerlinTime {
protected:
    void SetUp() override {
        test::BerlinTime::SetUp();
        fs::create_directories(served);
        test::writeFile(served + "/slow.bin", std::string(2000000, 's'));
        web = test::startFileServer(served, webPort, sandbox.path("http.log"));
        ASSERT_TRUE(web);
        ASSERT_TRUE(engine.start()) << test::readFile(sandbox.path("engine/aria2c.out"));
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
    }

    // A download that stays active for the whole test, held at 1 KiB/s.
    std::string addSlow(const json& more = json::object()) {
        json options = {{"max-download-limit", "1K"}};
        options.update(more);
        return test::addLink(rpc, "http://127.0.0.1:" + std::to_string(webPort) + "/slow.bin",
                             options);
    }

    std::string status(const std::string& gid) {
        const json answer = rpc.tellStatus(gid, {"status"});
        return answer.is_object() ? answer.value("status", "") : "gone";
    }

    bool reaches(const std::string& gid, const char* wanted) {
        return test::waitUntil([&] { return status(gid) == wanted; }, 10s);
    }

    std::string globalOption(const char* name) { return rpc.getGlobalOption().value(name, ""); }

    // Moves the clock and carries out what changed, as the timer and the
    // runner's tick would.
    ScheduleState at(std::time_t now) {
        clock.set(now);
        const ScheduleState state = scheduler.update();
        EXPECT_FALSE(scheduler.applyPending());
        return state;
    }

    test::Sandbox sandbox;
    const std::string served = sandbox.path("served");
    const int webPort = test::freeTcpPort();
    std::unique_ptr<test::ChildProcess> web;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    FakeWallClock clock;
    Scheduler scheduler{rpc, clock, nullptr};
};

// 4 January 2027 is a Monday.
std::time_t jan(int day, int hour, int minute = 0) {
    return wallClock(2027, 1, day, hour, minute);
}

TEST_F(SchedulerEngineTest, GlobalLimitsFollowThePlanAndComeBackAfterIt) {
    ASSERT_TRUE(rpc.changeGlobalOption("max-overall-download-limit", "2M"));
    ScheduleSettings settings;
    settings.plan.on = true;
    settings.plan.hours[0] = 0x03ff00;
    settings.limited = {"512K", "64K"};
    clock.set(jan(4, 7));
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_EQ(globalOption("max-overall-download-limit"), "2097152");

    EXPECT_EQ(at(jan(4, 8)).limit.changesAt, jan(4, 18));
    EXPECT_EQ(globalOption("max-overall-download-limit"), "524288");
    EXPECT_EQ(globalOption("max-overall-upload-limit"), "65536");
    EXPECT_EQ(scheduler.normalLimits(), (LimitPair{"2097152", "0"}));
    EXPECT_EQ(scheduler.keptLimitOptions(),
              (json{{"max-overall-download-limit", "2097152"}, {"max-overall-upload-limit", "0"}}));

    // A new limited pair while it holds goes to the engine at once.
    settings.limited = {"256K", "32K"};
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_EQ(globalOption("max-overall-download-limit"), "262144");

    at(jan(4, 18));
    EXPECT_EQ(globalOption("max-overall-download-limit"), "2097152");
    EXPECT_EQ(globalOption("max-overall-upload-limit"), "0");
    EXPECT_EQ(scheduler.normalLimits(), std::nullopt);
    EXPECT_EQ(scheduler.keptLimitOptions(), json::object());

    // The toggle holds over a free hour, until it is turned off.
    settings.limitedByHand = true;
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_EQ(globalOption("max-overall-download-limit"), "262144");
    settings.limitedByHand = false;
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_EQ(globalOption("max-overall-download-limit"), "2097152");
}

TEST_F(SchedulerEngineTest, QueueClosesAndOpensGivingBackOnlyWhatItHeld) {
    const std::string running = addSlow();
    const std::string waiting = addSlow({{"pause", "true"}});
    ASSERT_TRUE(rpc.unpause(waiting));
    const std::string usersOwn = addSlow({{"pause", "true"}});
    ASSERT_TRUE(reaches(running, "active"));

    ScheduleSettings settings;
    settings.queue.mode = QueueSchedule::Mode::Weekly;
    settings.queue.startMinute = 22 * 60;
    settings.queue.stopMinute = 6 * 60;
    clock.set(jan(4, 12));
    const ScheduleState closed = scheduler.setSettings(settings);
    EXPECT_EQ(closed.queue, (QueueStep{QueueState::Closed, jan(4, 22), QueueState::Open}));
    EXPECT_TRUE(scheduler.holdsNewDownloads());
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_TRUE(reaches(running, "paused"));
    EXPECT_TRUE(reaches(waiting, "paused"));

    // A link added while the queue is closed goes in paused, as the
    // request runner adds it.
    const std::optional<DownloadLink> link =
        DownloadLink::from("http://127.0.0.1:" + std::to_string(webPort) + "/slow.bin?new");
    ASSERT_TRUE(link);
    const Submission added =
        submitLink(rpc, *link, {}, AddMode{false, scheduler.holdsNewDownloads()});
    ASSERT_EQ(added.outcome, Submission::Outcome::Added);
    EXPECT_EQ(status(added.gid), "paused");

    EXPECT_EQ(at(jan(4, 22)).queue, (QueueStep{QueueState::Open, jan(5, 6), QueueState::Closed}));
    EXPECT_FALSE(scheduler.holdsNewDownloads());
    EXPECT_TRUE(reaches(running, "active"));
    EXPECT_TRUE(reaches(waiting, "active"));
    // Not held, it runs, and at full speed it may have finished already.
    EXPECT_TRUE(test::waitUntil([&] { return status(added.gid) != "paused"; }, 10s));
    EXPECT_EQ(status(usersOwn), "paused");

    // Turned off while it holds the queue, the schedule gives it back too.
    at(jan(5, 6));
    EXPECT_TRUE(reaches(running, "paused"));
    scheduler.setSettings(ScheduleSettings{});
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_TRUE(reaches(running, "active"));
    EXPECT_EQ(status(usersOwn), "paused");
}

TEST_F(SchedulerEngineTest, AnEngineThatDoesNotAnswerLeavesTheChangeWaiting) {
    RpcClient nowhere(std::chrono::milliseconds(500));
    ASSERT_TRUE(nowhere.initial("secret", test::freeTcpPort()));
    Scheduler lost(nowhere, clock, nullptr);
    ScheduleSettings settings;
    settings.limitedByHand = true;
    lost.setSettings(settings);
    EXPECT_TRUE(lost.applyPending());
    EXPECT_TRUE(lost.applyPending());
}

}  // namespace
}  // namespace vexel
