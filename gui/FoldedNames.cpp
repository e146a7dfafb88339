// SPDX-License-Identifier: MIT
#include "gui/FoldedNames.h"

#include <QString>

#include "core/downloads/HistoryEntries.h"

namespace vexel {

std::string FoldedNames::folded(const QString& text) {
    return text.toCaseFolded().toStdString();
}

// Does nothing while a folded copy is held, so a change to the history shows up in searches only
// after forget() and another call to this.
void FoldedNames::keep(const HistoryEntries& history) {
    if (m_kept) {
        return;
    }
    m_text.clear();
    m_ends.clear();
    m_ends.reserve(history.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::string_view name = history.name(i);
        m_text += folded(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // Each name's end is also where the next one starts: "Ab" and "Cd" give the text "abcd"
        // with the ends 2 and 4, counted in bytes.
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
    }
    m_kept = true;
}

void FoldedNames::forget() {
    m_kept = false;
}

// `index` must be below the number of names last kept. With the ends 2 and 4, index 1 views the
// two bytes from offset 2; limiting the view to one name keeps a match from running into its
// neighbour. An empty needle is found in every name.
bool FoldedNames::contains(std::size_t index, std::string_view needle) const {
    const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
    const std::string_view name(m_text.data() + start, m_ends[index] - start);
    return name.find(needle) != std::string_view::npos;
}

}  // namespace vexel
