// SPDX-License-Identifier: MIT
// The wall-clock timer on a real timerfd: it goes off at its time, at once
// for a time gone by, and not at all once disarmed; a setting of the clock
// wakes it as such. The clock is set to the time it shows, a step of a few
// microseconds that nothing else on the machine notices; without the right
// to set it the test is skipped.
#include <chrono>
#include <ctime>

#include <gtest/gtest.h>
#include <poll.h>

#include "platform/linux/RealtimeTimer.h"
#include "platform/linux/SystemWallClock.h"

namespace vexel {
namespace {

using Wake = WallClockTimer::Wake;
using Clock = std::chrono::steady_clock;

bool readable(int fd, int limitMs) {
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, limitMs) == 1 && (watch.revents & POLLIN) != 0;
}

TEST(RealtimeTimer, GoesOffAtItsTimeOnce) {
    const SystemWallClock clock;
    RealtimeTimer timer;
    ASSERT_GE(timer.fd(), 0);
    EXPECT_EQ(timer.read(), Wake::Nothing);

    // The next full second: the clock that says it has come is the one the
    // scheduler asks.
    const std::time_t at = clock.now() + 1;
    ASSERT_TRUE(timer.armAt(at));
    const Clock::time_point armed = Clock::now();
    ASSERT_TRUE(readable(timer.fd(), 3000));
    EXPECT_GE(clock.now(), at);
    EXPECT_LT(Clock::now() - armed, std::chrono::milliseconds(1500));
    EXPECT_EQ(timer.read(), Wake::Fired);
    // Once read, nothing more until it is armed again.
    EXPECT_FALSE(readable(timer.fd(), 100));
    EXPECT_EQ(timer.read(), Wake::Nothing);
}

TEST(RealtimeTimer, ATimeGoneByGoesOffAtOnceAndDisarmingSilencesIt) {
    RealtimeTimer timer;
    ASSERT_TRUE(timer.armAt(std::time(nullptr) - 3600));
    ASSERT_TRUE(readable(timer.fd(), 200));
    EXPECT_EQ(timer.read(), Wake::Fired);

    ASSERT_TRUE(timer.armAt(std::time(nullptr) + 1));
    timer.disarm();
    EXPECT_FALSE(readable(timer.fd(), 2200));
    EXPECT_EQ(timer.read(), Wake::Nothing);
}

TEST(RealtimeTimer, SettingTheClockWakesItAsAClockChange) {
    RealtimeTimer timer;
    ASSERT_TRUE(timer.armAt(std::time(nullptr) + 3600));
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (::clock_settime(CLOCK_REALTIME, &now) != 0) {
        GTEST_SKIP() << "the clock cannot be set here";
    }
    ASSERT_TRUE(readable(timer.fd(), 1000));
    EXPECT_EQ(timer.read(), Wake::ClockChanged);
    // It is disarmed by the change, and armed again by the scheduler.
    EXPECT_FALSE(readable(timer.fd(), 200));
}

}  // namespace
}  // namespace vexel
