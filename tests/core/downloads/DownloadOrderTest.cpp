// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadOrder.h"

namespace vexel {
namespace {

// The two trailing counts default to 0, so rows that leave them out tie on the Peers column and
// are told apart by gid.
DownloadRow row(std::string gid, std::string name, DownloadState state, std::uint64_t total,
                std::uint64_t done, std::uint64_t down, std::uint64_t up,
                std::uint32_t connections = 0, std::uint32_t seeders = 0) {
    DownloadRow r;
    r.gid = std::move(gid);
    r.name = std::move(name);
    r.state = state;
    r.totalLength = total;
    r.completedLength = done;
    r.downloadSpeed = down;
    r.uploadSpeed = up;
    r.connections = connections;
    r.numSeeders = seeders;
    return r;
}

// Ties on every column, names differing only in case, UTF-8 names, and rows
// without a known time left.
const std::vector<DownloadRow> kRows = {
    row("g5", "beta", DownloadState::Active, 1000, 500, 100, 0, 3, 1),   // 5 s left
    row("g2", "Alpha", DownloadState::Waiting, 1000, 500, 0, 0),         // unknown
    row("g4", "alpha", DownloadState::Active, 2000, 1000, 10, 5, 3, 2),  // 100 s
    row("g1", "Ärger", DownloadState::Complete, 1000, 1000, 0, 0),       // unknown
    row("g3", "zeta", DownloadState::Active, 0, 300, 50, 5, 8, 0),       // no size
    row("g6", "Beta", DownloadState::Active, 4000, 3999, 1, 1, 1, 0),    // 1 s
};

// Sorts a copy, so kRows keeps its order for the next call. std::sort does not keep equal elements
// in place, so the order of tied rows has to come from DownloadOrder itself.
std::vector<std::string> sortedGids(DownloadColumn column, bool descending) {
    std::vector<DownloadRow> rows = kRows;
    std::sort(rows.begin(), rows.end(), DownloadOrder(column, descending));
    std::vector<std::string> gids;
    for (const DownloadRow& r : rows) {
        gids.push_back(r.gid);
    }
    return gids;
}

// The descending list is not the ascending one reversed, because ties stay in rising gid order
// both ways. For Size, g1, g2 and g5 all have 1000 and stand in that order in both lists. For
// Progress, g2, g4 and g5 tie at one half, and g3, whose total is 0, ranks lowest although 300
// bytes are done. A row added to kRows needs its place in each of these lists.
const struct {
    DownloadColumn column;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
} kOrders[] = {
    // ASCII letters fold; "Ä" (0xC3 0x84) sorts after every ASCII letter.
    {DownloadColumn::Name,
     {"g2", "g4", "g5", "g6", "g3", "g1"},
     {"g1", "g3", "g5", "g6", "g2", "g4"}},
    {DownloadColumn::Size,
     {"g3", "g1", "g2", "g5", "g4", "g6"},
     {"g6", "g4", "g1", "g2", "g5", "g3"}},
    {DownloadColumn::Progress,
     {"g3", "g2", "g4", "g5", "g6", "g1"},
     {"g1", "g6", "g2", "g4", "g5", "g3"}},
    {DownloadColumn::Downloaded,
     {"g3", "g2", "g5", "g1", "g4", "g6"},
     {"g6", "g1", "g4", "g2", "g5", "g3"}},
    {DownloadColumn::DownloadSpeed,
     {"g1", "g2", "g6", "g4", "g3", "g5"},
     {"g5", "g3", "g4", "g6", "g1", "g2"}},
    {DownloadColumn::UploadSpeed,
     {"g1", "g2", "g5", "g6", "g3", "g4"},
     {"g3", "g4", "g6", "g1", "g2", "g5"}},
    // Unknown last both ways, among themselves by gid.
    {DownloadColumn::TimeLeft,
     {"g6", "g5", "g4", "g1", "g2", "g3"},
     {"g4", "g5", "g6", "g1", "g2", "g3"}},
    // Connections, then seeders.
    {DownloadColumn::Peers,
     {"g1", "g2", "g6", "g5", "g4", "g3"},
     {"g3", "g4", "g5", "g6", "g1", "g2"}},
    {DownloadColumn::Status,
     {"g3", "g4", "g5", "g6", "g2", "g1"},
     {"g1", "g2", "g3", "g4", "g5", "g6"}},
};

TEST(DownloadOrder, SortsEachColumnBothWaysWithTiesByGid) {
    for (const auto& c : kOrders) {
        // Adds the column's number to a failure message, since the same two checks run for each
        // entry.
        SCOPED_TRACE(static_cast<int>(c.column));
        EXPECT_EQ(sortedGids(c.column, false), c.ascending);
        EXPECT_EQ(sortedGids(c.column, true), c.descending);
    }
}

// std::sort needs a strict weak order; with the gid as the last key it is total.
TEST(DownloadOrder, IsATotalOrderOnEveryColumn) {
    // Only the column is used from kOrders here; the expected lists play no part.
    for (const auto& c : kOrders) {
        for (const bool descending : {false, true}) {
            const DownloadOrder less(c.column, descending);
            for (const DownloadRow& a : kRows) {
                // A row must not sort before itself, or std::sort has undefined behaviour.
                EXPECT_FALSE(less(a, a));
                for (const DownloadRow& b : kRows) {
                    if (a.gid != b.gid) {
                        // Exactly one of the two directions must hold. Two rows that compare equal
                        // would give false twice and fail, which is how a missing gid tie-break
                        // shows up.
                        EXPECT_NE(less(a, b), less(b, a)) << a.gid << " " << b.gid;
                    }
                    // Checks transitivity over all triples: 6 rows give 216 per column and
                    // direction.
                    for (const DownloadRow& x : kRows) {
                        if (less(a, b) && less(b, x)) {
                            EXPECT_TRUE(less(a, x)) << a.gid << " " << b.gid << " " << x.gid;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vexel
