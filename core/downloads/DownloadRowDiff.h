// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

// What one refresh changed in the downloads list, matched by gid, so the
// model can tell the view about those rows only.
struct DownloadRowDiff {
    // Indexes into the new rows of downloads that were there before but
    // differ now.
    std::vector<std::size_t> changed;
    // Indexes into the new rows of downloads that were not there before.
    std::vector<std::size_t> inserted;
    // Indexes into the previous rows of downloads that are gone.
    std::vector<std::size_t> removed;
    // The downloads in both lists keep their order among themselves; when
    // false (the engine moved one between its lists) the model rebuilds.
    bool orderKept = true;

    bool empty() const { return changed.empty() && inserted.empty() && removed.empty(); }

    // O(n) with one hash map over the previous gids. A gid listed twice
    // counts once, at its first place.
    static DownloadRowDiff between(const std::vector<DownloadRow>& before,
                                   const std::vector<DownloadRow>& after);
};

}  // namespace vexel
