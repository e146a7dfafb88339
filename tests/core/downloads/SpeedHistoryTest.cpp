// SPDX-License-Identifier: MIT
#include <algorithm>
#include <deque>
#include <random>

#include <gtest/gtest.h>

#include "core/downloads/SpeedHistory.h"

namespace vexel {
namespace {

// Checks the ring against a plain deque of the same window after each sample.
void expectSameAsDeque(const std::vector<SpeedSample>& samples) {
    SpeedHistory history;
    std::deque<SpeedSample> window;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        history.add(samples[n]);
        window.push_back(samples[n]);
        // One push is followed by at most one pop, so the deque never holds more than kCapacity
        // samples when the comparison starts.
        if (window.size() > SpeedHistory::kCapacity) {
            window.pop_front();
        }
        // The maximum is taken afresh over the whole window and over both directions, so a peak
        // that the ring kept after its sample had left the window would differ here.
        std::uint64_t peak = 0;
        for (const SpeedSample& s : window) {
            peak = std::max({peak, s.download, s.upload});
        }
        ASSERT_EQ(history.size(), window.size()) << n;
        ASSERT_EQ(history.peak(), peak) << "after sample " << n;
        ASSERT_EQ(history.at(0), window.front()) << n;
        ASSERT_EQ(history.at(history.size() - 1), window.back()) << n;
    }
    // Inside the loop only the two ends are compared; the samples between them are checked once,
    // in the final state.
    for (std::size_t i = 0; i < window.size(); ++i) {
        ASSERT_EQ(history.at(i), window[i]) << i;
    }
}

TEST(SpeedHistory, KeepsTheLastTenMinutesAndTheirPeak) {
    // Three full windows and 17 samples more: the window slides many times, and the run does not
    // end on a multiple of the capacity.
    constexpr std::size_t kLong = 3 * SpeedHistory::kCapacity + 17;
    // The fixed seed gives the same samples in each run, so a failure at sample n can be repeated.
    std::mt19937_64 random(7);
    std::vector<SpeedSample> noisy;
    std::vector<SpeedSample> falling;
    std::vector<SpeedSample> rising;
    std::vector<SpeedSample> flat;
    std::vector<SpeedSample> spike;
    for (std::size_t i = 0; i < kLong; ++i) {
        noisy.push_back({random() % 1000, random() % 1000});
        // The peak leaves the window every second.
        falling.push_back({kLong - i, 0});
        // Here the newest sample is the peak, and it is in the upload field, the mirror image of
        // the falling series.
        rising.push_back({0, i});
        flat.push_back({5, 5});
        // One burst, held for ten minutes, then gone.
        spike.push_back({i == 10 ? UINT64_MAX : 1, 0});
    }
    for (const auto* samples : {&noisy, &falling, &rising, &flat, &spike}) {
        expectSameAsDeque(*samples);
    }
}

TEST(SpeedHistory, EmptyAndCleared) {
    SpeedHistory history;
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.peak(), 0u);
    // The values run from 0 to 699, so the newest sample holds the peak whether or not older ones
    // have been dropped.
    for (std::uint64_t i = 0; i < 700; ++i) {
        history.add({i, 1});
    }
    EXPECT_EQ(history.peak(), 699u);
    history.clear();
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.peak(), 0u);
    // After clear() the new sample must be the oldest one, at index 0, and the peak must come from
    // it alone: 4, its upload, and not the 699 from before.
    history.add({3, 4});
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(history.at(0), (SpeedSample{3, 4}));
    EXPECT_EQ(history.peak(), 4u);
}

}  // namespace
}  // namespace vexel
