// SPDX-License-Identifier: MIT
#include "core/downloads/HistoryEntries.h"
#include <unordered_set>

namespace vexel {

// Stores rows compactly and rebuilds them on request. An entry holds only the start of its texts
// in the shared buffer, their lengths and a folder number, so reading a text means adding up
// lengths. Appending and prepending both grow the buffer at its end, whatever the order of the
// entries. Readers take an index that must be below size(), as it is not checked.
void HistoryEntries::append(const DownloadRow& row) {
    Entry entry;
    // Has to be taken before the loop below adds this entry's texts.
    entry.textStart = m_text.size();
    entry.folder = folderIndex(row.dir);
    entry.state = row.state;
    // The exact length is tested first, which keeps the index of the slash in range: "/d" and
    // "a.iso" need 2 + 1 + 5 = 8 characters, as "/d/a.iso" has.
    entry.pathFromName = !row.dir.empty() &&
                         row.filePath.size() == row.dir.size() + 1 + row.name.size() &&
                         row.filePath.starts_with(row.dir) && row.filePath[row.dir.size()] == '/' &&
                         row.filePath.ends_with(row.name);
    entry.totalLength = row.totalLength;
    entry.completedLength = row.completedLength;
    entry.finishedTime = row.finishedTime;
    const std::string empty;
    const std::string* texts[TextCount] = {
        &row.gid,       &row.name,         entry.pathFromName ? &empty : &row.filePath,
        &row.errorCode, &row.errorMessage, &row.link,
        &row.category};
    // The order of `texts` must follow the Text enum, because text() finds a piece by adding the
    // lengths before it.
    for (int i = 0; i < TextCount; ++i) {
        entry.textLength[i] = static_cast<std::uint32_t>(texts[i]->size());
        m_text += *texts[i];
    }
    m_entries.push_back(entry);
}

void HistoryEntries::prepend(const HistoryEntries& newer) {
    // The views point into the buffer of `newer`, which is not changed here.
    std::unordered_set<std::string_view> rewritten;
    for (std::size_t i = 0; i < newer.size(); ++i) {
        rewritten.insert(newer.gid(i));
    }
    std::vector<Entry> kept;
    kept.reserve(newer.size() + m_entries.size());
    // Taken before the buffer grows. With 100 characters already here, an entry starting at 20 in
    // `newer` starts at 120 in this buffer.
    const std::uint64_t offset = m_text.size();
    m_text += newer.m_text;
    for (Entry entry : newer.m_entries) {
        entry.textStart += offset;
        // Folder numbers hold only within one HistoryEntries, so the folder is looked up by its
        // text and numbered anew.
        entry.folder = folderIndex(newer.m_folders[entry.folder]);
        kept.push_back(entry);
    }
    // The texts of a replaced entry stay in the buffer until the history is
    // read whole again: a few per finished download.
    for (const Entry& entry : m_entries) {
        if (rewritten.count(text(entry, Gid)) == 0) {
            kept.push_back(entry);
        }
    }
    m_entries = std::move(kept);
}

// With a gid of 16 characters and a name of 5, the file path starts 21 after textStart. The view
// is good only until m_text next changes.
std::string_view HistoryEntries::text(const Entry& entry, Text which) const {
    std::uint64_t start = entry.textStart;
    for (int i = 0; i < which; ++i) {
        start += entry.textLength[i];
    }
    return std::string_view(m_text).substr(start, entry.textLength[which]);
}

std::uint32_t HistoryEntries::folderIndex(const std::string& folder) {
    // The current size of m_folders is the number a new folder will get; for a known folder
    // try_emplace leaves the old number alone. Map and list therefore have to grow together.
    const auto [found, added] =
        m_folderIndex.try_emplace(folder, static_cast<std::uint32_t>(m_folders.size()));
    if (added) {
        m_folders.push_back(folder);
    }
    return found->second;
}

std::string_view HistoryEntries::gid(std::size_t index) const {
    return text(m_entries[index], Gid);
}

std::string_view HistoryEntries::name(std::size_t index) const {
    return text(m_entries[index], Name);
}

std::string_view HistoryEntries::category(std::size_t index) const {
    return text(m_entries[index], CategoryId);
}

// Reads only what the key needs, without building a whole row.
DownloadSortKey HistoryEntries::sortKey(std::size_t index) const {
    const Entry& entry = m_entries[index];
    DownloadSortKey key;
    key.category = text(entry, CategoryId);
    key.gid = text(entry, Gid);
    key.name = text(entry, Name);
    key.state = entry.state;
    key.totalLength = entry.totalLength;
    key.completedLength = entry.completedLength;
    return key;
}

DownloadRow HistoryEntries::row(std::size_t index) const {
    const Entry& entry = m_entries[index];
    DownloadRow row;
    row.gid = text(entry, Gid);
    row.name = text(entry, Name);
    row.dir = m_folders[entry.folder];
    // The inverse of the test in append: a path that was not stored is put together again from
    // folder, slash and name.
    row.filePath =
        entry.pathFromName ? row.dir + "/" + row.name : std::string(text(entry, FilePath));
    row.errorCode = text(entry, ErrorCode);
    row.errorMessage = text(entry, ErrorMessage);
    row.link = text(entry, Link);
    row.category = text(entry, CategoryId);
    row.state = entry.state;
    row.totalLength = entry.totalLength;
    row.completedLength = entry.completedLength;
    row.finishedTime = entry.finishedTime;
    row.fromHistory = true;
    return row;
}

}  // namespace vexel
