// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadCounts.h"

#include "core/downloads/CategoryList.h"

namespace vexel {

// Tallies downloads twice, by state and by resolved category, so a filter's count is summed from
// the states on request while a category's is one lookup.
void DownloadCounts::add(DownloadState state, std::string_view categoryId,
                         const CategoryList& list) {
    // The array is sized from Unknown, so a state declared after it would index past the end.
    ++m_states[static_cast<std::size_t>(state)];
    ++m_categories[list.resolve(categoryId).id];
}

DownloadCounts& DownloadCounts::operator+=(const DownloadCounts& other) {
    for (std::size_t i = 0; i < kStates; ++i) {
        m_states[i] += other.m_states[i];
    }
    for (const auto& [id, count] : other.m_categories) {
        m_categories[id] += count;
    }
    return *this;
}

std::size_t DownloadCounts::ofFilter(DownloadFilter filter) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kStates; ++i) {
        if (DownloadsModelRows::matches(static_cast<DownloadState>(i), filter)) {
            count += m_states[i];
        }
    }
    return count;
}

std::size_t DownloadCounts::ofCategory(const std::string& id) const {
    // An id that was never counted gives 0; no resolving happens here.
    const auto it = m_categories.find(id);
    return it == m_categories.end() ? 0 : it->second;
}

}  // namespace vexel
