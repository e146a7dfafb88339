// SPDX-License-Identifier: MIT
#include "core/downloads/SpeedHistory.h"
#include <algorithm>

namespace vexel {

void SpeedHistory::add(SpeedSample sample) {
    const std::uint64_t sequence = m_added++;
    m_size = std::min(m_size + 1, kCapacity);
    // Takes the slot of the sample that leaves the window.
    m_samples[sequence % kCapacity] = sample;
    // Drop the candidate that just left the window ...
    if (m_candidateCount > 0 && candidate(0) + kCapacity <= sequence) {
        m_candidateFirst = (m_candidateFirst + 1) % kCapacity;
        --m_candidateCount;
    }
    // ... and those the new sample outlives and equals or beats.
    const std::uint64_t value = std::max(sample.download, sample.upload);
    while (m_candidateCount > 0 && valueOf(candidate(m_candidateCount - 1)) <= value) {
        --m_candidateCount;
    }
    m_candidates[(m_candidateFirst + m_candidateCount) % kCapacity] = sequence;
    ++m_candidateCount;
}

void SpeedHistory::clear() {
    m_size = 0;
    m_candidateFirst = 0;
    m_candidateCount = 0;
}

SpeedSample SpeedHistory::at(std::size_t index) const {
    return m_samples[(m_added - m_size + index) % kCapacity];
}

std::uint64_t SpeedHistory::peak() const {
    return m_candidateCount == 0 ? 0 : valueOf(candidate(0));
}

std::uint64_t SpeedHistory::candidate(std::size_t index) const {
    return m_candidates[(m_candidateFirst + index) % kCapacity];
}

std::uint64_t SpeedHistory::valueOf(std::uint64_t sequence) const {
    const SpeedSample& sample = m_samples[sequence % kCapacity];
    return std::max(sample.download, sample.upload);
}

}  // namespace vexel
