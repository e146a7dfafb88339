// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/downloads/DownloadOrder.h"
#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

// Vexel's history as the downloads list keeps it, newest first: a year of
// entries in a compact form. The texts of all entries share one buffer, the
// folders (a few, over and over) are kept once, and a file path that is the
// folder and the name is not kept at all; a whole row is built only for the
// entry that is asked for.
class HistoryEntries {
public:
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Adds an entry after those there.
    void append(const DownloadRow& row);
    // Puts `newer` (newest first) in front; an entry of the same gid goes.
    void prepend(const HistoryEntries& newer);

    std::string_view gid(std::size_t index) const;
    std::string_view name(std::size_t index) const;
    DownloadState state(std::size_t index) const { return m_entries[index].state; }
    // The kept category id; empty for none.
    std::string_view category(std::size_t index) const;
    DownloadSortKey sortKey(std::size_t index) const;
    // The whole row, marked as from the history.
    DownloadRow row(std::size_t index) const;

private:
    // The texts of an entry, in this order, one after another in m_text.
    enum Text { Gid, Name, FilePath, ErrorCode, ErrorMessage, Link, CategoryId, TextCount };

    struct Entry {
        std::uint64_t textStart = 0;
        std::uint32_t textLength[TextCount] = {};
        std::uint32_t folder = 0;
        DownloadState state = DownloadState::Unknown;
        // The file path is the folder, a slash and the name.
        bool pathFromName = false;
        std::uint64_t totalLength = 0;
        std::uint64_t completedLength = 0;
        std::int64_t finishedTime = 0;
    };

    std::string_view text(const Entry& entry, Text which) const;
    std::uint32_t folderIndex(const std::string& folder);

    std::vector<Entry> m_entries;
    std::string m_text;
    std::vector<std::string> m_folders;
    std::unordered_map<std::string, std::uint32_t> m_folderIndex;
};

}  // namespace vexel
