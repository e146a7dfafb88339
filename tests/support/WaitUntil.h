// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <thread>

namespace vexel::test {

// Waits until `done` holds, checking every 50 ms; false when `limit` passed first.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace vexel::test
