// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadRowDiff.h"
#include <string_view>
#include <unordered_map>

namespace vexel {

DownloadRowDiff DownloadRowDiff::between(const std::vector<DownloadRow>& before,
                                         const std::vector<DownloadRow>& after) {
    DownloadRowDiff diff;
    // Views into `before`, which outlives the map.
    std::unordered_map<std::string_view, std::size_t> previous;
    previous.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // emplace leaves an existing key alone, so a gid listed twice in `before` keeps its first
        // index. The later copy is never marked kept and ends up in `removed`.
        previous.emplace(before[i].gid, i);
    }
    std::vector<bool> kept(before.size(), false);
    std::size_t lastKept = 0;
    bool anyKept = false;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto found = previous.find(after[i].gid);
        // A gid seen for the second time in `after` has its old row taken already and counts as
        // inserted.
        if (found == previous.end() || kept[found->second]) {
            diff.inserted.push_back(i);
            continue;
        }
        const std::size_t old = found->second;
        kept[old] = true;
        // Kept rows must have rising old indexes. From A B C to B A C, B has 1 and then A has 0,
        // so the order is broken; a new row in between changes nothing. A pure move fills none of
        // the lists, so empty() alone does not show it.
        if (anyKept && old < lastKept) {
            diff.orderKept = false;
        }
        lastKept = old;
        anyKept = true;
        if (!(before[old] == after[i])) {
            diff.changed.push_back(i);
        }
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!kept[i]) {
            diff.removed.push_back(i);
        }
    }
    return diff;
}

}  // namespace vexel
