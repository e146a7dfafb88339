// SPDX-License-Identifier: MIT
#include "platform/linux/RealtimeTimer.h"
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <sys/timerfd.h>
#include <unistd.h>

#include "base/Logger.h"

namespace vexel {

RealtimeTimer::RealtimeTimer()
    : m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (m_fd < 0) {
        logLine(std::string("Schedule error(RealtimeTimer): timerfd_create: ") +
                std::strerror(errno));
    }
}

RealtimeTimer::~RealtimeTimer() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RealtimeTimer::armAt(std::time_t when) {
    if (m_fd < 0) {
        return false;
    }
    itimerspec due{};
    // A zero it_value would disarm: a time at or before the epoch has passed anyway.
    due.it_value.tv_sec = when > 0 ? when : 1;
    // Cancelled on a clock change, so a clock set forwards past the time
    // or backwards away from it is noticed at once.
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0) {
        logLine(std::string("Schedule error(RealtimeTimer): timerfd_settime: ") +
                std::strerror(errno));
        return false;
    }
    return true;
}

void RealtimeTimer::disarm() {
    if (m_fd < 0) {
        return;
    }
    const itimerspec off{};
    ::timerfd_settime(m_fd, 0, &off, nullptr);
}

WallClockTimer::Wake RealtimeTimer::read() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got == static_cast<ssize_t>(sizeof expirations)) {
        return Wake::Fired;
    }
    if (got < 0 && errno == ECANCELED) {
        return Wake::ClockChanged;
    }
    return Wake::Nothing;
}

}  // namespace vexel
