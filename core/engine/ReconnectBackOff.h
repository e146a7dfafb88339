// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace vexel {

// The pauses between attempts to reach an engine that did not answer as it
// should: doubling from `first` up to `longest`, so an engine that is away or
// refuses the secret is asked once per step, never in a tight loop.
class ReconnectBackOff {
public:
    ReconnectBackOff(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    // The pause before the next attempt; each call doubles the one after.
    std::chrono::milliseconds next();
    // The engine answered: the next failure starts from `first` again.
    void reset();

private:
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_longest;
    std::chrono::milliseconds m_current;
};

}  // namespace vexel
