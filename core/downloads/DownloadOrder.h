// SPDX-License-Identifier: MIT
#pragma once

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
    Status
};

// A strict weak order of rows for one column, total over any rows: equal
// keys fall back to the gid, so a sort gives the same list on every refresh.
// An unknown time left sorts last whichever way the column is turned.
class DownloadOrder {
public:
    explicit DownloadOrder(DownloadColumn column, bool descending = false)
        : m_column(column), m_descending(descending) {}

    bool operator()(const DownloadRow& a, const DownloadRow& b) const;

private:
    DownloadColumn m_column;
    bool m_descending;
};

}  // namespace vexel
