// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

class CategoryList;

// How many downloads each status filter and each category of the downloads
// list holds. Both count every download: a status's count does not depend on
// the category chosen, nor the other way round.
class DownloadCounts {
public:
    // Counts a download of `categoryId` as kept (empty, or an id the list no
    // longer has, counts as "Other").
    void add(DownloadState state, std::string_view categoryId, const CategoryList& list);
    DownloadCounts& operator+=(const DownloadCounts& other);

    std::size_t ofFilter(DownloadFilter filter) const;
    // Of a category id as CategoryList::resolve gives it.
    std::size_t ofCategory(const std::string& id) const;

    bool operator==(const DownloadCounts&) const = default;

private:
    static constexpr std::size_t kStates = static_cast<std::size_t>(DownloadState::Unknown) + 1;

    std::array<std::size_t, kStates> m_states{};
    std::unordered_map<std::string, std::size_t> m_categories;
};

}  // namespace vexel
