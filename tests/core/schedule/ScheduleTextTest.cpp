// SPDX-License-Identifier: MIT
// The schedule's and the plan's texts in the Settings file: what is written
// reads back the same, and a text that is not one of them reads as off.
#include <string>

#include <gtest/gtest.h>

#include "core/schedule/QueueSchedule.h"
#include "core/schedule/SpeedPlan.h"

namespace vexel {
namespace {

using Mode = QueueSchedule::Mode;

// Each row is checked in both directions, so an error made alike in writing and reading still
// shows against the spelled-out text.
TEST(ScheduleText, SchedulesReadBackAsWritten) {
    // The day mask is written lowest bit first: 0b0011111 has bits 0 to 4 set and gives 1111100.
    // Times are minutes since midnight, so 90 is 01:30. The start moment follows as a fifth field
    // in the once row alone.
    const struct {
        QueueSchedule schedule;
        const char* text;
    } kCases[] = {
        {{}, "off 1111111 01:00-07:00"},
        {{Mode::Weekly, 0b0011111, 22 * 60, 6 * 60, 0}, "weekly 1111100 22:00-06:00"},
        {{Mode::Off, 0b1000001, 0, 23 * 60 + 59, 0}, "off 1000001 00:00-23:59"},
        {{Mode::Once, 0, 90, 90, 1767225600}, "once 0000000 01:30-01:30 1767225600"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(encodeQueueSchedule(row.schedule), row.text);
        EXPECT_EQ(decodeQueueSchedule(row.text), row.schedule);
    }
}

TEST(ScheduleText, AScheduleTextOfAnotherFormIsOff) {
    // Several rows sit just past a limit: hour 24, minute 60, a day digit of 2, five day digits
    // instead of seven, a number too large for a time.
    for (const char* text : {
             "",
             "weekly",
             "weekly 1111100 22:00",
             "weekly 11111 22:00-06:00",
             "weekly 1111102 22:00-06:00",
             "weekly 1111100 24:00-06:00",
             "weekly 1111100 22:60-06:00",
             "weekly 1111100 2:00-06:00",
             "weekly 1111100 22:00-06:00x",
             "weekly 1111100 +2:00-06:00",
             "weekly 1111100 22:00-06:00 1767225600",
             "daily 1111111 01:00-07:00",
             "once 1111111 01:00-07:00",
             "once 1111111 01:00-07:00 -5",
             "once 1111111 01:00-07:00 99999999999999999999999",
             "once 1111111 01:00-07:00 12 13",
         }) {
        SCOPED_TRACE(text);
        // Compared with the whole default, so days or times read before the bad part must not stay
        // behind.
        EXPECT_EQ(decodeQueueSchedule(text), QueueSchedule{});
    }
}

TEST(ScheduleText, PlansReadBackAsWrittenAndOtherTextsAreOff) {
    SpeedPlan plan;
    plan.on = true;
    // One mask per day, one bit per hour: 0x03ff00 sets bits 8 to 17. Each is written as six hex
    // digits, so 1 becomes 000001.
    plan.hours = {0x03ff00, 0x03ff00, 0, 0xffffff, 1, 0x800000, 0x0000ff};
    const std::string text = "on 03ff00 03ff00 000000 ffffff 000001 800000 0000ff";
    EXPECT_EQ(encodeSpeedPlan(plan), text);
    EXPECT_EQ(decodeSpeedPlan(text), plan);
    EXPECT_EQ(decodeSpeedPlan(encodeSpeedPlan(SpeedPlan{})), SpeedPlan{});

    // The row with 1000000 00000 has the length of a valid text, but its fields are seven and five
    // digits long. 0x00ff and -0000f are six characters that a lenient number parser would take.
    for (const char* other : {
             "",
             "on",
             "on 0000ff",
             "yes 000000 000000 000000 000000 000000 000000 000000",
             "on 1000000 00000 000000 000000 000000 000000 000000",
             "on 00000g 000000 000000 000000 000000 000000 000000",
             "on 0x00ff 000000 000000 000000 000000 000000 000000",
             "on -0000f 000000 000000 000000 000000 000000 000000",
             "on 000000,000000 000000 000000 000000 000000 000000",
             "on 000000 000000 000000 000000 000000 000000 0000000",
         }) {
        SCOPED_TRACE(other);
        EXPECT_EQ(decodeSpeedPlan(other), SpeedPlan{});
    }
}

}  // namespace
}  // namespace vexel
