// SPDX-License-Identifier: MIT
// The state of the queue and of the limit at a local time, and when it
// changes next: weekdays, windows across midnight, once-only windows, the
// plan's hours and the nights Berlin changes its clocks.
#include <ctime>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/schedule/LocalTime.h"
#include "core/schedule/ScheduleState.h"
#include "tests/core/schedule/BerlinTime.h"

namespace vexel {
namespace {

using test::wallClock;
using Mode = QueueSchedule::Mode;
using S = QueueState;

class ScheduleStateTest : public test::BerlinTime {};

// Start and stop are minutes after midnight. A stop that is not later than the start falls on the
// next day: 22:00 to 06:00 lasts eight hours, and equal times make a whole day.
QueueSchedule weekly(std::uint8_t days, int start, int stop) {
    QueueSchedule schedule;
    schedule.mode = Mode::Weekly;
    schedule.days = days;
    schedule.startMinute = start;
    schedule.stopMinute = stop;
    return schedule;
}

// Minutes after midnight, so h(8, 30) is 510.
constexpr int h(int hour, int minute = 0) {
    return hour * 60 + minute;
}

// 4 January 2027 is a Monday.
std::time_t jan(int day, int hour, int minute = 0) {
    return wallClock(2027, 1, day, hour, minute);
}

// Bit 0 is Monday and bit 6 is Sunday.
constexpr std::uint8_t kWorkdays = 0b0011111;
constexpr std::uint8_t kWeekend = 0b1100000;

TEST_F(ScheduleStateTest, QueueFollowsTheWindowsOfTheChosenDays) {
    // A window belongs to the day it starts on. Friday the 8th is chosen, so its night runs on to
    // Saturday 06:00; Sunday the 10th is not, so 23:00 that day is closed although Monday is a
    // workday.
    const QueueSchedule nights = weekly(kWorkdays, h(22), h(6));
    const struct {
        const char* what;
        QueueSchedule schedule;
        std::time_t now;
        // The state now, the time it changes and the state after that. With no change ahead the
        // time is empty and both states are the same.
        QueueStep expected;
    } kCases[] = {
        {"off", {}, jan(4, 12), {S::Free, std::nullopt, S::Free}},
        {"before Monday's night", nights, jan(4, 12), {S::Closed, jan(4, 22), S::Open}},
        {"at the start", nights, jan(4, 22), {S::Open, jan(5, 6), S::Closed}},
        {"in the middle, after midnight", nights, jan(5, 3), {S::Open, jan(5, 6), S::Closed}},
        {"at the stop", nights, jan(5, 6), {S::Closed, jan(5, 22), S::Open}},
        {"Friday's night reaches into Saturday",
         nights,
         jan(9, 5, 59),
         {S::Open, jan(9, 6), S::Closed}},
        {"the weekend is skipped", nights, jan(9, 12), {S::Closed, jan(11, 22), S::Open}},
        {"Sunday night, before Monday's", nights, jan(10, 23), {S::Closed, jan(11, 22), S::Open}},
        {"whole days touching are one window",
         weekly(kWeekend, 0, 0),
         jan(9, 10),
         {S::Open, jan(11, 0), S::Closed}},
        {"after a day window",
         weekly(0b1111111, h(8, 30), h(17)),
         jan(6, 17, 1),
         {S::Closed, jan(7, 8, 30), S::Open}},
        {"every whole day never closes",
         weekly(0b1111111, h(5), h(5)),
         jan(6, 1),
         {S::Open, std::nullopt, S::Open}},
        {"no day never opens",
         weekly(0, h(22), h(6)),
         jan(6, 1),
         {S::Closed, std::nullopt, S::Closed}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(queueStepAt(row.schedule, row.now), row.expected);
    }
}

TEST_F(ScheduleStateTest, OnceHoldsForTheNextWindowAndThenEnds) {
    const QueueSchedule morning = weekly(kWeekend, h(1), h(7));
    // Runs past midnight, so at 03:00 on the 5th the window in force is the one that began at
    // 22:00 on the 4th, and it ends at 06:00.
    const QueueSchedule night = weekly(kWeekend, h(22), h(6));
    const struct {
        const char* what;
        QueueSchedule schedule;
        // Arming and asking are separate moments: armedOnce settles on one window from `armed`,
        // and `now` is then judged against that window alone. On the 12th at 03:00 the hour would
        // fit the morning window again, yet the state stays Ended.
        std::time_t armed;
        std::time_t now;
        QueueStep expected;
    } kCases[] = {
        // Once ignores the days: the next window is tonight's.
        {"before the window", morning, jan(4, 12), jan(4, 20), {S::Closed, jan(5, 1), S::Open}},
        {"in the window", morning, jan(4, 12), jan(5, 3), {S::Open, jan(5, 7), S::Ended}},
        {"after it, for good", morning, jan(4, 12), jan(12, 3), {S::Ended, std::nullopt, S::Ended}},
        {"armed in the middle of a window",
         morning,
         jan(5, 3),
         jan(5, 3),
         {S::Open, jan(5, 7), S::Ended}},
        {"armed after midnight in a window that began the day before",
         night,
         jan(5, 3),
         jan(5, 3),
         {S::Open, jan(5, 6), S::Ended}},
        {"across midnight, before it",
         night,
         jan(5, 12),
         jan(5, 21),
         {S::Closed, jan(5, 22), S::Open}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.what);
        const QueueSchedule once = armedOnce(row.schedule, row.armed);
        EXPECT_EQ(once.mode, Mode::Once);
        EXPECT_EQ(queueStepAt(once, row.now), row.expected);
    }
}

TEST_F(ScheduleStateTest, WindowsKeepTheirWallClockTimesOverAChangeOfTime) {
    const QueueSchedule nights = weekly(0b1111111, h(22), h(6));
    // 22:00 on Saturday to 06:00 on Sunday is seven real hours in March,
    // nine in October.
    const std::time_t march = wallClock(2027, 3, 27, 23, 0);
    const QueueStep inMarch = queueStepAt(nights, march);
    ASSERT_TRUE(inMarch.changesAt);
    // From 23:00 to 06:00 the clock face moves on seven hours, but the hour from 02:00 is skipped,
    // which leaves six.
    EXPECT_EQ(*inMarch.changesAt - march, 6 * 3600);
    EXPECT_EQ(formatWallClock(*inMarch.changesAt), "Sun 06:00");
    const std::time_t october = wallClock(2027, 10, 30, 23, 0);
    const QueueStep inOctober = queueStepAt(nights, october);
    ASSERT_TRUE(inOctober.changesAt);
    // The same seven hours on the clock face, plus the hour that is repeated, make eight.
    EXPECT_EQ(*inOctober.changesAt - october, 8 * 3600);

    // 02:30 does not exist that Sunday: the window opens at 03:30 summer
    // time, an hour after 01:30 winter time.
    const QueueSchedule skipped = weekly(0b1000000, h(2, 30), h(5));
    const std::time_t before = wallClock(2027, 3, 28, 1, 30);
    EXPECT_EQ(queueStepAt(skipped, before), (QueueStep{S::Closed, before + 3600, S::Open}));
}

TEST_F(ScheduleStateTest, LimitFollowsTheHoursOfThePlanOrTheToggle) {
    SpeedPlan office;
    office.on = true;
    // 08:00 to 18:00 on workdays.
    for (int day = 0; day < 5; ++day) {
        // One bit for each hour, bit 0 for the hour from midnight. Bits 8 to 17 are set here, the
        // last standing for 17:00 to 18:00, so the limit lifts at 18:00.
        office.hours[day] = 0x03ff00;
    }
    // Keeps the office hours and differs only in the switch, so a free result at 09:00 on a Monday
    // comes from the switch alone.
    SpeedPlan offPlan = office;
    offPlan.on = false;
    SpeedPlan always;
    always.on = true;
    // All 24 hours of all seven days are limited, so there is no change to report.
    always.hours.fill(0xffffff);
    const struct {
        const char* what;
        SpeedPlan plan;
        // The limit switched on by hand. It holds whatever the plan says and has no end of its
        // own, so the time of the next change is empty.
        bool byHand;
        std::time_t now;
        LimitStep expected;
    } kCases[] = {
        {"before the first hour", office, false, jan(4, 7, 30), {false, jan(4, 8)}},
        {"at its start", office, false, jan(4, 8), {true, jan(4, 18)}},
        {"in the last minute", office, false, jan(8, 17, 59), {true, jan(8, 18)}},
        {"Friday evening to Monday", office, false, jan(8, 18), {false, jan(11, 8)}},
        {"the plan switched off", offPlan, false, jan(4, 9), {false, std::nullopt}},
        {"the toggle over a free hour", office, true, jan(9, 12), {true, std::nullopt}},
        {"the toggle with no plan", SpeedPlan{}, true, jan(9, 12), {true, std::nullopt}},
        {"every hour", always, false, jan(9, 12), {true, std::nullopt}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(limitStepAt(row.plan, row.byHand, row.now), row.expected);
    }
}

TEST_F(ScheduleStateTest, PlanHoursCountOnTheWallClockOverAChangeOfTime) {
    // Limited from midnight to 03:00 on Sundays.
    SpeedPlan night;
    night.on = true;
    // Index 6 is Sunday, and the three lowest bits are the hours from 00:00, 01:00 and 02:00.
    night.hours[6] = 0b111;
    // In March the hour from 02:00 is skipped: the limit lifts at 03:00
    // summer time, half an hour after 01:30.
    const std::time_t march = wallClock(2027, 3, 28, 1, 30);
    EXPECT_EQ(limitStepAt(night, false, march), (LimitStep{true, march + 1800}));
    // In October the hour from 02:00 comes twice, both limited.
    const std::time_t october = wallClock(2027, 10, 31, 1, 30);
    // Half an hour to 02:00 and then the hour from 02:00 twice: 1800 + 2 * 3600 = 9000 seconds.
    EXPECT_EQ(limitStepAt(night, false, october), (LimitStep{true, october + 9000}));
}

TEST_F(ScheduleStateTest, NextChangeIsTheEarlierOfTheTwo) {
    ScheduleSettings settings;
    settings.queue = weekly(0b1111111, h(22), h(6));
    settings.plan.on = true;
    // Limited from 00:00 to 08:00 every day, so the plan and the queue change at different times.
    settings.plan.hours.fill(0x0000ff);
    const ScheduleState evening = scheduleStateAt(settings, jan(4, 21));
    // The queue opens at 22:00, two hours before the limit sets in at midnight.
    EXPECT_EQ(evening.nextChange(), jan(4, 22));
    const ScheduleState night = scheduleStateAt(settings, jan(5, 5));
    // Both have a change ahead, the queue closing at 06:00 and the limit lifting at 08:00, and the
    // queue's comes first.
    EXPECT_EQ(night.nextChange(), jan(5, 6));
    EXPECT_EQ(night.limit, (LimitStep{true, jan(5, 8)}));
    // Default settings have neither a window nor a limited hour, so nothing lies ahead.
    EXPECT_EQ(scheduleStateAt(ScheduleSettings{}, jan(5, 5)).nextChange(), std::nullopt);
}

}  // namespace
}  // namespace vexel
