// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WallClockTimer.h"

namespace vexel {

// A WallClockTimer on a timerfd of CLOCK_REALTIME, armed at an absolute time
// and cancelled by the kernel when the clock is set.
class RealtimeTimer : public WallClockTimer {
public:
    RealtimeTimer();
    ~RealtimeTimer() override;
    RealtimeTimer(const RealtimeTimer&) = delete;
    RealtimeTimer& operator=(const RealtimeTimer&) = delete;

    bool armAt(std::time_t when) override;
    void disarm() override;
    int fd() const override { return m_fd; }
    Wake read() override;

private:
    int m_fd = -1;
};

}  // namespace vexel
