// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace vexel {

// One answer of aria2.getGlobalStat as numbers: the engine's totals over all
// its downloads.
struct GlobalStatus {
    std::uint64_t downloadSpeed = 0;
    std::uint64_t uploadSpeed = 0;
    int numActive = 0;
    int numWaiting = 0;
    // numStoppedTotal when the engine sends it: numStopped stops counting at
    // the size of the engine's result list.
    int numStopped = 0;

    bool operator==(const GlobalStatus&) const = default;
};

}  // namespace vexel
