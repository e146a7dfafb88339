// SPDX-License-Identifier: MIT
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/SpeedHistory.h"
#include "core/status/SpeedSampler.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint64_t> downloads(const SpeedHistory& history) {
    std::vector<std::uint64_t> values;
    for (std::size_t i = 0; i < history.size(); ++i) {
        values.push_back(history.at(i).download);
    }
    return values;
}

// The poll stops while the engine is idle: the seconds it skipped come back
// as zeros, so one sample stays one second on the graph.
TEST(SpeedSamplerTest, SecondsWithoutAPollBecomeZeroSamples) {
    const SpeedSampler::Clock::time_point start{};
    struct Case {
        std::chrono::milliseconds after;
        std::vector<std::uint64_t> expected;
    };
    const std::vector<Case> cases{
        // On time, a little late or early: no gap.
        {1000ms, {5, 7}},
        {1400ms, {5, 7}},
        {600ms, {5, 7}},
        {4000ms, {5, 0, 0, 0, 7}},
        // A sample at the same instant (or a clock step back) adds no gap.
        {0ms, {5, 7}},
    };
    for (const auto& [after, expected] : cases) {
        SpeedHistory history;
        SpeedSampler sampler(history);
        sampler.add({5, 1}, start);
        sampler.add({7, 1}, start + after);
        EXPECT_EQ(downloads(history), expected) << after.count();
    }

    // A night without a poll fills the window once, not for every second.
    SpeedHistory history;
    SpeedSampler sampler(history);
    sampler.add({5, 1}, start);
    sampler.add({9, 2}, start + 10h);
    ASSERT_EQ(history.size(), SpeedHistory::kCapacity);
    EXPECT_EQ(history.at(SpeedHistory::kCapacity - 1), (SpeedSample{9, 2}));
    EXPECT_EQ(history.at(0), SpeedSample{});
    EXPECT_EQ(history.peak(), 9u);
}

}  // namespace
}  // namespace vexel
