// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace vexel {

class HistoryEntries;

// The names of the history, case-folded once into one buffer, so that a
// letter typed into the search is a plain substring scan over a year of
// entries instead of a conversion and a folding of every name.
class FoldedNames {
public:
    // The search text as the names are kept.
    static std::string folded(const QString& text);

    // Folds every name of `history`, in its order, unless that was done
    // since the last forget().
    void keep(const HistoryEntries& history);
    void forget();
    // Whether name `index` holds `needle` (folded()).
    bool contains(std::size_t index, std::string_view needle) const;

private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
    bool m_kept = false;
};

}  // namespace vexel
