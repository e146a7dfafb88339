// SPDX-License-Identifier: MIT
// The scheduler against a real aria2c and a local web server, on a clock the
// test sets (FakeWallClock): the engine's global limits follow the plan and
// come back after it, the queue closes and opens, giving back only what it
// paused and what was added while it was closed, and paused downloads start
// at the times planned for them (kept in a real history file), once the
// queue lets them.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadLink.h"
#include "core/downloads/LinkSubmission.h"
#include "core/rpc/RpcClient.h"
#include "core/schedule/Scheduler.h"
#include "core/schedule/StartTimes.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/Preferences.h"
#include "platform/WallClock.h"
#include "platform/WallClockTimer.h"
#include "tests/core/schedule/BerlinTime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRequests.h"
#include "tests/support/LogCapture.h"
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

// Stands in for the timerfd, which runs on the system's clock and so never
// reaches the fake clock's times: it only keeps the time it was armed at.
class FakeWallClockTimer : public WallClockTimer {
public:
    bool armAt(std::time_t when) override {
        armed = when;
        return true;
    }
    void disarm() override { armed.reset(); }
    int fd() const override { return -1; }
    Wake read() override { return Wake::Fired; }

    std::optional<std::time_t> armed;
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
    ScheduleState at(std::time_t now, Scheduler& which) {
        clock.set(now);
        const ScheduleState state = which.update();
        EXPECT_FALSE(which.applyPending());
        return state;
    }
    ScheduleState at(std::time_t now) { return at(now, scheduler); }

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

// The settings show and edit the user's own limits while the limited pair
// runs the engine: an edit then waits for the lifting, and goes to the engine
// at once while the user's own limits hold.
TEST_F(SchedulerEngineTest, TheUsersOwnLimitEditedWhileLimitedHoldsAfterTheLifting) {
    ASSERT_TRUE(rpc.changeGlobalOption("max-overall-download-limit", "2M"));
    Preferences preferences(sandbox.path("Vexel.ini"));
    EnginePreferenceStore store(rpc, engine.confPath(), preferences);
    preferences.setStore(PreferenceHome::Engine, &store);
    store.holdLimits(
        [this]() -> std::optional<std::pair<std::string, std::string>> {
            const auto normal = scheduler.normalLimits();
            return normal ? std::optional(std::pair{normal->download, normal->upload})
                          : std::nullopt;
        },
        [this](bool download, const std::string& value) {
            return scheduler.keepNormalLimit(download, value);
        });
    ScheduleSettings settings;
    settings.limitedByHand = true;
    settings.limited = {"512K", "64K"};
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    ASSERT_EQ(globalOption("max-overall-download-limit"), "524288");

    ASSERT_TRUE(store.read(preferences));
    EXPECT_EQ(preferences.text(Preference::DownloadLimit), "2M") << "the user's own, not 512K";
    preferences.change({{Preference::DownloadLimit, std::string("1M")}});
    EXPECT_EQ(globalOption("max-overall-download-limit"), "524288");

    settings.limitedByHand = false;
    scheduler.setSettings(settings);
    EXPECT_FALSE(scheduler.applyPending());
    EXPECT_EQ(globalOption("max-overall-download-limit"), "1048576");
    preferences.change({{Preference::DownloadLimit, std::string("300K")}});
    EXPECT_EQ(globalOption("max-overall-download-limit"), "307200");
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

// The scheduler of the program, with planned starts and a timer.
class PlannedStartTest : public SchedulerEngineTest {
protected:
    void SetUp() override {
        SchedulerEngineTest::SetUp();
        ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
        starts.load();
    }

    std::vector<std::string> plannedGids() {
        std::vector<std::string> gids;
        for (const auto& [gid, when] : history.startTimes()) {
            gids.push_back(gid);
        }
        return gids;
    }

    DownloadHistory history;
    StartTimes starts{history};
    FakeWallClockTimer timer;
    Scheduler planner{rpc, clock, &timer, &starts};
};

TEST_F(PlannedStartTest, APausedDownloadStartsAtItsTimeWithTheTimerArmedForIt) {
    const test::LogCapture log;
    clock.set(jan(4, 12));
    const std::string running = addSlow();
    const std::string added = addSlow({{"pause", "true"}});
    ASSERT_TRUE(reaches(running, "active"));

    // Chosen on a running download, which is paused at once, and on one
    // added paused for it.
    planner.startAt(running, jan(4, 14));
    planner.startAt(added, jan(4, 13));
    EXPECT_EQ(timer.armed, jan(4, 13));
    EXPECT_FALSE(planner.applyPending());
    EXPECT_TRUE(reaches(running, "paused"));
    EXPECT_EQ(status(added), "paused");

    // The timer goes off at the first time only; the next is armed then.
    at(jan(4, 12, 59), planner);
    EXPECT_EQ(status(added), "paused");
    at(jan(4, 13), planner);
    EXPECT_TRUE(test::waitUntil([&] { return status(added) != "paused"; }, 10s));
    EXPECT_EQ(status(running), "paused");
    EXPECT_EQ(timer.armed, jan(4, 14));
    EXPECT_EQ(plannedGids(), std::vector<std::string>{running});

    at(jan(4, 14), planner);
    EXPECT_TRUE(reaches(running, "active"));
    EXPECT_EQ(timer.armed, std::nullopt);
    EXPECT_TRUE(plannedGids().empty());
    EXPECT_NE(log.text().find("schedule: started " + added + " as planned"), std::string::npos);
    EXPECT_NE(log.text().find("schedule: started " + running + " as planned"), std::string::npos);
}

TEST_F(PlannedStartTest, ATimePassedWhileVexelWasNotRunningStartsAtOnce) {
    const test::LogCapture log;
    const std::string overdue = addSlow({{"pause", "true"}});
    const std::string later = addSlow({{"pause", "true"}});
    // As a run before this one left them; one download is gone from the engine.
    ASSERT_TRUE(history.setStartTime(overdue, jan(4, 9)));
    ASSERT_TRUE(history.setStartTime("0123456789abcdef", jan(4, 8)));
    ASSERT_TRUE(history.setStartTime(later, jan(4, 20)));
    starts.load();

    at(jan(4, 12), planner);
    EXPECT_TRUE(reaches(overdue, "active"));
    EXPECT_EQ(status(later), "paused");
    EXPECT_EQ(timer.armed, jan(4, 20));
    EXPECT_EQ(plannedGids(), std::vector<std::string>{later});
    EXPECT_EQ(log.text().find("0123456789abcdef"), std::string::npos);

    // A time chosen in the past starts the download at once, unpaused.
    planner.startAt(later, jan(4, 11));
    EXPECT_FALSE(planner.applyPending());
    EXPECT_TRUE(reaches(later, "active"));
    EXPECT_EQ(timer.armed, std::nullopt);
}

TEST_F(PlannedStartTest, AClosedQueueHoldsAPlannedStartUntilItOpens) {
    ScheduleSettings settings;
    settings.queue.mode = QueueSchedule::Mode::Weekly;
    settings.queue.startMinute = 22 * 60;
    settings.queue.stopMinute = 6 * 60;
    clock.set(jan(4, 12));
    planner.setSettings(settings);
    EXPECT_FALSE(planner.applyPending());
    const std::string due = addSlow({{"pause", "true"}});
    const std::string afterOpening = addSlow({{"pause", "true"}});
    planner.startAt(due, jan(4, 13));
    planner.startAt(afterOpening, jan(5, 1));

    at(jan(4, 13), planner);
    EXPECT_EQ(status(due), "paused");
    // Its time came; the queue's opening is the next thing to wake for.
    EXPECT_EQ(timer.armed, jan(4, 22));

    at(jan(4, 22), planner);
    EXPECT_TRUE(reaches(due, "active"));
    EXPECT_EQ(status(afterOpening), "paused");
    EXPECT_EQ(timer.armed, jan(5, 1));

    at(jan(5, 1), planner);
    EXPECT_TRUE(reaches(afterOpening, "active"));
    EXPECT_TRUE(plannedGids().empty());
}

// The program ends while the queue is closed and starts again before the
// opening: what the user had paused stays paused, what the schedule took runs.
TEST_F(SchedulerEngineTest, AfterARestartTheOpeningGivesBackOnlyWhatTheScheduleTook) {
    const std::string running = addSlow();
    const std::string usersOwn = addSlow({{"pause", "true"}});
    ASSERT_TRUE(reaches(running, "active"));
    const std::string holdFile = sandbox.path("queue-held");
    ScheduleSettings settings;
    settings.queue.mode = QueueSchedule::Mode::Weekly;
    settings.queue.startMinute = 22 * 60;
    settings.queue.stopMinute = 6 * 60;
    clock.set(jan(4, 12));
    {
        Scheduler first{rpc, clock, nullptr};
        first.setHoldFile(holdFile);
        first.setSettings(settings);
        EXPECT_FALSE(first.applyPending());
        EXPECT_TRUE(reaches(running, "paused"));
    }
    ASSERT_TRUE(fs::exists(holdFile));

    Scheduler again{rpc, clock, nullptr};
    again.setHoldFile(holdFile);
    again.setSettings(settings);
    EXPECT_FALSE(again.applyPending());
    at(jan(4, 22), again);
    EXPECT_TRUE(reaches(running, "active"));
    EXPECT_EQ(status(usersOwn), "paused");
    EXPECT_FALSE(fs::exists(holdFile)) << "nothing is held once the queue is open";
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
