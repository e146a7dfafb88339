// SPDX-License-Identifier: MIT
#include "core/status/SpeedSampler.h"
#include <algorithm>
#include <cstdint>

namespace vexel {

void SpeedSampler::add(SpeedSample sample, Clock::time_point when) {
    if (m_last && when > *m_last) {
        // Rounded to the nearest second: a poll a little late is no gap.
        const auto elapsed = std::chrono::round<std::chrono::seconds>(when - *m_last).count();
        const auto missed = std::min<std::int64_t>(elapsed - 1, SpeedHistory::kCapacity);
        for (std::int64_t i = 0; i < missed; ++i) {
            m_history.add({});
        }
    }
    m_history.add(sample);
    m_last = when;
}

}  // namespace vexel
