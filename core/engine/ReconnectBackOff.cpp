// SPDX-License-Identifier: MIT
#include "core/engine/ReconnectBackOff.h"
#include <algorithm>

namespace vexel {

// Yields retry pauses that double up to a cap until a reset: 1000 and 60000 ms give 1000, 2000,
// 4000, 8000, 16000, 32000, then 60000 each time. A cap below the first pause is raised to it.
ReconnectBackOff::ReconnectBackOff(std::chrono::milliseconds first,
                                   std::chrono::milliseconds longest)
    : m_first(first), m_longest(std::max(first, longest)), m_current(first) {}

std::chrono::milliseconds ReconnectBackOff::next() {
    const std::chrono::milliseconds pause = m_current;
    m_current = std::min(m_current * 2, m_longest);
    return pause;
}

void ReconnectBackOff::reset() {
    m_current = m_first;
}

}  // namespace vexel
