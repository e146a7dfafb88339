// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

// The columns the downloads list sorts by.
enum class DownloadColumn {
    Name,
    Size,
    Progress,
    Downloaded,
    DownloadSpeed,
    UploadSpeed,
    TimeLeft,
    Peers,
    Status,
    // By the kept category id, so each category's downloads stand together.
    Category
};

// What a row is sorted by, as views: into a row, or into the compact
// entries of the history, which have no row to give.
struct DownloadSortKey {
    std::string_view gid;
    std::string_view name;
    DownloadState state = DownloadState::Unknown;
    std::uint64_t totalLength = 0;
    std::uint64_t completedLength = 0;
    std::uint64_t downloadSpeed = 0;
    std::uint64_t uploadSpeed = 0;
    std::uint32_t connections = 0;
    std::uint32_t numSeeders = 0;
    std::string_view category{};

    static DownloadSortKey of(const DownloadRow& row);
    int progressPerMille() const;
    std::optional<std::uint64_t> secondsLeft() const;
};

// A strict weak order of rows for one column, total over any rows: equal
// keys fall back to the gid, so a sort gives the same list on every refresh.
// An unknown time left sorts last whichever way the column is turned.
class DownloadOrder {
public:
    explicit DownloadOrder(DownloadColumn column, bool descending = false)
        : m_column(column), m_descending(descending) {}

    bool operator()(const DownloadRow& a, const DownloadRow& b) const;
    bool operator()(const DownloadSortKey& a, const DownloadSortKey& b) const;

private:
    DownloadColumn m_column;
    bool m_descending;
};

}  // namespace vexel
