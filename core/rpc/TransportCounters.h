// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

namespace vexel {

// What the connections of one client have done so far, counted by each
// connection on the thread that uses it and read from any other.
struct TransportCounters {
    std::atomic<long> connectionsOpened{0};
    std::atomic<long> handshakesMade{0};
};

}  // namespace vexel
