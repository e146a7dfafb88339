// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

#include "core/downloads/SpeedHistory.h"

namespace vexel {

// Feeds a SpeedHistory so that one sample stays one second. The status poll
// runs once a second only while the engine has something to do; an idle
// engine is not asked at all, nor one that is away. The seconds no poll
// covered held no transfer the program saw, so they become zero samples when
// the next poll comes, and the graph's time axis stays true.
class SpeedSampler {
public:
    using Clock = std::chrono::steady_clock;

    explicit SpeedSampler(SpeedHistory& history) : m_history(history) {}

    // Adds `sample`, taken at `when`, after a zero sample for every whole
    // second missed since the last one (at most the history's length).
    void add(SpeedSample sample, Clock::time_point when);

private:
    SpeedHistory& m_history;
    std::optional<Clock::time_point> m_last;
};

}  // namespace vexel
