// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadRowDiff.h"

namespace vexel {
namespace {

// Rows from "gid" or "gid:speed" so a case reads as two short lists.
std::vector<DownloadRow> rows(const std::vector<std::string>& entries) {
    std::vector<DownloadRow> result;
    for (const std::string& entry : entries) {
        DownloadRow row;
        // Without a colon, find gives npos and substr(0, npos) takes the whole entry, so "a" is
        // gid "a" with the default speed. "b:5" gives gid "b" and speed 5.
        const std::size_t colon = entry.find(':');
        row.gid = entry.substr(0, colon);
        if (colon != std::string::npos) {
            row.downloadSpeed = std::stoull(entry.substr(colon + 1));
        }
        result.push_back(row);
    }
    return result;
}

TEST(DownloadRowDiff, FindsChangedInsertedAndRemovedRowsByGid) {
    using Indexes = std::vector<std::size_t>;
    // Changed and inserted hold places in the list after, removed holds places in the list before.
    // With a, b:1, c turning into a, c:2, d, changed {1} is c and inserted {2} is d, both counted
    // in the new list, while removed {1} is b in the old one.
    const struct {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
        Indexes changed;
        Indexes inserted;
        Indexes removed;
        // False when rows present in both lists swapped their relative order. Insertions and
        // removals alone leave it true.
        bool orderKept;
    } kCases[] = {
        {"nothing changed", {"a", "b", "c"}, {"a", "b", "c"}, {}, {}, {}, true},
        {"one speed changed", {"a", "b", "c"}, {"a", "b:5", "c"}, {1}, {}, {}, true},
        {"first list", {}, {"a", "b"}, {}, {0, 1}, {}, true},
        {"all gone", {"a", "b"}, {}, {}, {}, {0, 1}, true},
        {"one finished and was removed, one added",
         {"a", "b:1", "c"},
         {"a", "c:2", "d"},
         {1},
         {2},
         {1},
         true},
        {"the engine moved one between its lists",
         {"a", "b", "c"},
         {"b", "c", "a"},
         {},
         {},
         {},
         false},
        {"swap with a change", {"a", "b"}, {"b:1", "a"}, {0}, {}, {}, false},
        {"a gid twice before: its second place is gone",
         {"a", "b", "a"},
         {"a", "b"},
         {},
         {},
         {2},
         true},
        {"a gid twice after: its second place is new", {"a"}, {"a", "a"}, {}, {1}, {}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const DownloadRowDiff diff = DownloadRowDiff::between(rows(c.before), rows(c.after));
        EXPECT_EQ(diff.changed, c.changed);
        EXPECT_EQ(diff.inserted, c.inserted);
        EXPECT_EQ(diff.removed, c.removed);
        EXPECT_EQ(diff.orderKept, c.orderKept);
        // A pure reorder leaves all three lists empty, so empty() is true although orderKept is
        // false. Code that looks at empty() alone would miss the move.
        EXPECT_EQ(diff.empty(), c.changed.empty() && c.inserted.empty() && c.removed.empty());
    }
}

// Every member the list shows counts as a change.
TEST(DownloadRowDiff, AnyShownMemberIsAChange) {
    DownloadRow base;
    base.gid = "g";
    // Each edit touches one member, so a failure names the member by its index. Lambdas without
    // captures convert to plain function pointers, which lets them share one vector.
    const std::vector<void (*)(DownloadRow&)> edits = {
        [](DownloadRow& r) { r.name = "n"; },
        [](DownloadRow& r) { r.state = DownloadState::Paused; },
        [](DownloadRow& r) { r.completedLength = 1; },
        [](DownloadRow& r) { r.uploadSpeed = 1; },
        [](DownloadRow& r) { r.errorCode = "3"; },
        [](DownloadRow& r) { r.connections = 1; },
        [](DownloadRow& r) { r.numSeeders = 1; },
        [](DownloadRow& r) { r.isMetadata = true; },
        [](DownloadRow& r) { r.fromHistory = true; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // A fresh copy for each edit keeps earlier edits from adding up and hiding a member that
        // is not compared. The gid stays "g", so the two rows are still matched as the same
        // download.
        DownloadRow edited = base;
        edits[i](edited);
        EXPECT_EQ(DownloadRowDiff::between({base}, {edited}).changed, std::vector<std::size_t>{0})
            << i;
    }
}

}  // namespace
}  // namespace vexel
