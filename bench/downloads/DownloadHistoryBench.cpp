// SPDX-License-Identifier: MIT
// The history's costs with 1000 and 10 000 entries: one record (the worker
// thread, once per finished download) and what a refresh of the shown
// downloads window adds (the refresh thread): reading every entry and
// appending those the engine no longer lists.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadsModelRows.h"
#include "tests/support/Sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fills one history in a sandbox to 1000 entries and then on to 10 000, timing each record call by
// itself, and times five full reads at each size. The count of stored entries carries over between
// the sizes, so the second record median covers entries 1000 to 9999 alone. Medians keep a few
// slow calls from swaying the printed figures.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. There must be at least one sample;
// of 1000 it takes index 500, the upper of the middle two.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

vexel::DownloadRow entry(int i) {
    vexel::DownloadRow row;
    row.gid = "2089b05ecca3d" + std::to_string(100000 + i);
    row.name = "file" + std::to_string(i) + ".iso";
    row.dir = "/home/user/Downloads";
    row.filePath = row.dir + "/" + row.name;
    row.link = "https://mirror.example.org/pub/releases/" + row.name;
    row.state = i % 10 == 0 ? vexel::DownloadState::Error : vexel::DownloadState::Complete;
    row.errorMessage = i % 10 == 0 ? "Resource not found" : "";
    row.totalLength = 700000000;
    row.completedLength = 700000000;
    row.finishedTime = 1700000000 + i;
    return row;
}

}  // namespace

int main() {
    // Declared before the history, so it is destroyed after it.
    vexel::test::Sandbox sandbox;
    vexel::DownloadHistory history;
    if (!history.open(sandbox.path("history.sqlite"))) {
        std::fprintf(stderr, "the history did not open\n");
        return 1;
    }
    constexpr int kRounds = 5;
    int stored = 0;
    for (const int target : {1000, 10000}) {
        std::vector<double> record;
        for (; stored < target; ++stored) {
            const auto start = Clock::now();
            // The row is built inside the timed span, so its string work counts too.
            history.record(entry(stored));
            record.push_back(msSince(start));
        }
        std::vector<double> read;
        std::size_t rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            rows = history.entriesAfter(0).entries.size();
            read.push_back(msSince(start));
        }
        // The row count is the last round's; printed beside the target, it shows whether the reads
        // returned as many entries as were recorded.
        std::printf(
            "entries=%d  record(worker thread)=%.3f ms median  "
            "all entries read(refresh thread)=%.1f ms  rows=%zu  (median of %d)\n",
            target, median(record), median(read), rows, kRounds);
    }
    return 0;
}
