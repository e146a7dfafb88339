// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// How much of the history is kept: entries older than `days` days go, and
// beyond the newest `entries` the older ones go; 0 keeps everything.
struct HistoryRetention {
    int days = 0;
    int entries = 0;

    bool keepsEverything() const { return days <= 0 && entries <= 0; }
};

}  // namespace vexel
