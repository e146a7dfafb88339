// SPDX-License-Identifier: MIT
#include "platform/linux/SystemWallClock.h"

namespace vexel {

std::time_t SystemWallClock::now() const {
    // Not time(): it reads the coarse clock, which lags the timer's clock by
    // up to a tick, so a boundary just reached would seem still ahead.
    timespec precise{};
    clock_gettime(CLOCK_REALTIME, &precise);
    return precise.tv_sec;
}

}  // namespace vexel
