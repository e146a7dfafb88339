// SPDX-License-Identifier: MIT
// The planned start times in a real history file: what is set, replaced and
// forgotten, the questions the scheduler asks, and what a reopened file holds.
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadHistory.h"
#include "core/schedule/StartTimes.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using Times = std::map<std::string, std::time_t>;

TEST(StartTimes, KeepsReplacesAndForgetsTimesAcrossReopening) {
    test::Sandbox sandbox;
    const std::string path = sandbox.path("state/history.sqlite");
    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    StartTimes starts(history);
    starts.load();
    EXPECT_EQ(starts.firstAfter(0), std::nullopt);

    starts.set("a1", 2000);
    starts.set("b2", 1000);
    starts.set("c3", 3000);
    starts.set("a1", 1500);
    starts.forget("c3");
    starts.forget("never-planned");
    EXPECT_EQ(history.startTimes(), (Times{{"a1", 1500}, {"b2", 1000}}));
    EXPECT_TRUE(starts.contains("a1"));
    EXPECT_FALSE(starts.contains("c3"));

    history.close();
    ASSERT_TRUE(history.open(path));
    StartTimes reopened(history);
    reopened.load();
    EXPECT_EQ(history.startTimes(), (Times{{"a1", 1500}, {"b2", 1000}}));
    EXPECT_TRUE(reopened.contains("b2"));

    // A time is due once it has come, and the first after now is the next
    // to wake for.
    const struct {
        std::time_t now;
        std::optional<std::time_t> firstAfter;
        std::vector<std::string> due;
    } cases[] = {
        {999, 1000, {}},
        {1000, 1500, {"b2"}},
        {1499, 1500, {"b2"}},
        {1500, std::nullopt, {"b2", "a1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reopened.firstAfter(c.now), c.firstAfter) << c.now;
        EXPECT_EQ(reopened.dueBy(c.now), c.due) << c.now;
    }
}

TEST(StartTimes, AHistoryThatCouldNotBeOpenedStillPlansForThisRun) {
    DownloadHistory closed;
    StartTimes starts(closed);
    starts.load();
    starts.set("a1", 1000);
    EXPECT_EQ(starts.dueBy(1000), std::vector<std::string>{"a1"});
    EXPECT_TRUE(closed.startTimes().empty());
}

}  // namespace
}  // namespace vexel
