// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexel {

// One status poll's total speeds, in bytes per second.
struct SpeedSample {
    std::uint64_t download = 0;
    std::uint64_t upload = 0;

    bool operator==(const SpeedSample&) const = default;
};

// The last ten minutes of total speeds for the status area's graph: one
// sample a poll second in a fixed ring, so adding one never allocates. The
// graph's scale, the highest speed in the window, costs O(1) amortised: a
// second ring keeps the samples that can still become the highest.
class SpeedHistory {
public:
    static constexpr std::size_t kCapacity = 600;

    void add(SpeedSample sample);
    void clear();

    std::size_t size() const { return m_size; }
    // The `index`-th sample, oldest first; index < size().
    SpeedSample at(std::size_t index) const;
    // The highest download or upload speed held; 0 when empty.
    std::uint64_t peak() const;

private:
    std::array<SpeedSample, kCapacity> m_samples{};
    std::size_t m_size = 0;
    // Sequence numbers of samples, each larger than all later ones, oldest
    // first: the front is the peak. Never longer than the window.
    std::array<std::uint64_t, kCapacity> m_candidates{};
    std::size_t m_candidateFirst = 0;
    std::size_t m_candidateCount = 0;
    std::uint64_t m_added = 0;

    std::uint64_t candidate(std::size_t index) const;
    std::uint64_t valueOf(std::uint64_t sequence) const;
};

}  // namespace vexel
