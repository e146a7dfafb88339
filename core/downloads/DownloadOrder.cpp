// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadOrder.h"
#include <compare>
#include <string_view>

namespace vexel {

namespace {

// Orders downloads by one column for sorting. Rows are first reduced to DownloadSortKey views,
// compareColumn gives a three-way result for the column, and DownloadOrder turns it round when
// descending and breaks ties by gid. Unknown times left must be settled before compareColumn runs,
// since it dereferences both.
char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte-wise with ASCII letters folded, so UTF-8 text keeps its code point
// order without a locale.
std::weak_ordering compareNames(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned: where char is signed, UTF-8 bytes from 0x80 up would otherwise
        // sort before ASCII.
        const auto x = static_cast<unsigned char>(foldAscii(a[i]));
        const auto y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y) {
            return x <=> y;
        }
    }
    // A name that begins the other comes first, "file" before "File2"; "a.zip" and "A.ZIP" are
    // equal here and left to the gid.
    return a.size() <=> b.size();
}

std::weak_ordering compareColumn(DownloadColumn column, const DownloadSortKey& a,
                                 const DownloadSortKey& b) {
    switch (column) {
        case DownloadColumn::Name:
            return compareNames(a.name, b.name);
        case DownloadColumn::Size:
            return a.totalLength <=> b.totalLength;
        case DownloadColumn::Progress:
            return a.progressPerMille() <=> b.progressPerMille();
        case DownloadColumn::Downloaded:
            return a.completedLength <=> b.completedLength;
        case DownloadColumn::DownloadSpeed:
            return a.downloadSpeed <=> b.downloadSpeed;
        case DownloadColumn::UploadSpeed:
            return a.uploadSpeed <=> b.uploadSpeed;
        case DownloadColumn::TimeLeft:
            // Both known here: unknown ones are placed before the direction applies.
            return *a.secondsLeft() <=> *b.secondsLeft();
        case DownloadColumn::Peers:
            // Seeders only break ties: ascending, 3 connections with 9 seeders come before 5 with
            // 1.
            if (a.connections != b.connections) {
                return a.connections <=> b.connections;
            }
            return a.numSeeders <=> b.numSeeders;
        case DownloadColumn::Status:
            // Follows the order in which DownloadState declares its values, so reordering them
            // reorders this column.
            return a.state <=> b.state;
        case DownloadColumn::Category:
            return a.category <=> b.category;
    }
    return std::weak_ordering::equivalent;
}

}  // namespace

// Copies no text: the row must outlive the key.
DownloadSortKey DownloadSortKey::of(const DownloadRow& row) {
    return {
        row.gid,           row.name,        row.state,       row.totalLength, row.completedLength,
        row.downloadSpeed, row.uploadSpeed, row.connections, row.numSeeders,  row.category};
}

int DownloadSortKey::progressPerMille() const {
    return DownloadRow::progressPerMille(totalLength, completedLength);
}

std::optional<std::uint64_t> DownloadSortKey::secondsLeft() const {
    return DownloadRow::secondsLeft(totalLength, completedLength, downloadSpeed);
}

bool DownloadOrder::operator()(const DownloadRow& a, const DownloadRow& b) const {
    return (*this)(DownloadSortKey::of(a), DownloadSortKey::of(b));
}

bool DownloadOrder::operator()(const DownloadSortKey& a, const DownloadSortKey& b) const {
    // Returns before the direction is applied, so descending cannot bring unknown times to the
    // front.
    if (m_column == DownloadColumn::TimeLeft) {
        const bool aKnown = a.secondsLeft().has_value();
        const bool bKnown = b.secondsLeft().has_value();
        if (aKnown != bKnown) {
            return aKnown;
        }
        if (!aKnown) {
            return a.gid < b.gid;
        }
    }
    std::weak_ordering order = compareColumn(m_column, a, b);
    if (m_descending) {
        // Swaps less and greater but leaves equal alone, so the gid tie-break below ascends in
        // both directions.
        order = 0 <=> order;
    }
    if (order != 0) {
        return order < 0;
    }
    return a.gid < b.gid;
}

}  // namespace vexel
