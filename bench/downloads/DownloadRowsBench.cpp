// SPDX-License-Identifier: MIT
// The per-refresh work of the downloads list that needs no engine: sorting
// 10 000 rows by a column, and adding a sample to the speed history with its
// peak.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/downloads/DownloadOrder.h"
#include "core/downloads/SpeedHistory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times two pieces of work on generated data: sorting a fixed set of rows by name and by time
// left, then feeding samples to a SpeedHistory and asking for its peak after each one. Rows and
// samples are made before their clocks start, from one generator whose state runs on from the rows
// to the samples. Changing what makeRows draws therefore changes the speed samples too.
double usSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Needs at least one value; the 51 rounds have a true middle, index 25.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rows shaped like the engine's: 16-hex gids, file names, a link and a folder.
std::vector<vexel::DownloadRow> makeRows(std::size_t count, std::mt19937_64& random) {
    std::vector<vexel::DownloadRow> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Sixteen hex digits and the terminating null.
        char gid[17];
        std::snprintf(gid, sizeof gid, "%016llx", static_cast<unsigned long long>(random()));
        vexel::DownloadRow& row = rows[i];
        row.gid = gid;
        row.name = "file" + std::to_string(i) + ".bin";
        row.dir = "/home/user/Downloads";
        row.filePath = row.dir + "/" + row.name;
        row.link = "http://example.org/" + row.name;
        // One row in ten is active; the other 9000 of the 10 000 are paused and have speed 0.
        row.state = i % 10 == 0 ? vexel::DownloadState::Active : vexel::DownloadState::Paused;
        // Starting from 1 keeps the length above zero, so the modulo on the next line never
        // divides by zero and the completed part stays below the total.
        row.totalLength = 1 + random() % (1ULL << 32);
        row.completedLength = random() % row.totalLength;
        row.downloadSpeed = row.state == vexel::DownloadState::Active ? random() % 1000000 : 0;
    }
    return rows;
}

}  // namespace

int main() {
    constexpr std::size_t kRows = 10000;
    constexpr int kRounds = 51;
    // A fixed seed gives the same rows and samples on every run, so results can be compared.
    std::mt19937_64 random(1);
    const std::vector<vexel::DownloadRow> before = makeRows(kRows, random);

    for (const auto column : {vexel::DownloadColumn::Name, vexel::DownloadColumn::TimeLeft}) {
        std::vector<double> sortUs;
        for (int round = 0; round < kRounds; ++round) {
            // Each round sorts a new copy in the original order; sorting the last result again
            // would measure nearly ordered input. The copy is made before the clock starts.
            std::vector<vexel::DownloadRow> rows = before;
            const auto start = Clock::now();
            // The second argument alternates: false in 26 rounds, true in 25, and the median is
            // taken over both.
            std::sort(rows.begin(), rows.end(), vexel::DownloadOrder(column, round % 2 == 1));
            sortUs.push_back(usSince(start));
        }
        std::printf("sort %s: rows=%zu  median %.0f us (of %d)\n",
                    column == vexel::DownloadColumn::Name ? "by name" : "by time left", kRows,
                    median(sortUs), kRounds);
    }

    // Ten hours of polls: the ring has long been full, so each add evicts.
    constexpr std::size_t kSamples = 36000;
    std::vector<vexel::SpeedSample> samples(kSamples);
    for (vexel::SpeedSample& sample : samples) {
        sample = {random() % 10000000, random() % 1000000};
    }
    vexel::SpeedHistory history;
    std::uint64_t peaks = 0;
    const auto start = Clock::now();
    for (const vexel::SpeedSample& sample : samples) {
        history.add(sample);
        // Summed and printed below so that the peak calls have a visible use and cannot be dropped
        // by the optimizer.
        peaks += history.peak();
    }
    const double totalUs = usSince(start);
    std::printf(
        "speed history: add + peak %.3f us per sample (%zu samples, window %zu, peak sum %llu)\n",
        totalUs / kSamples, kSamples, vexel::SpeedHistory::kCapacity,
        static_cast<unsigned long long>(peaks));
    return 0;
}
