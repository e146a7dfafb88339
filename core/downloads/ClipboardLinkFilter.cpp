// SPDX-License-Identifier: MIT
#include "core/downloads/ClipboardLinkFilter.h"
#include <algorithm>
#include <utility>

#include "base/TextTrim.h"
#include "core/downloads/LinkScheme.h"

namespace vexel {

namespace {

// Whitespace and control characters: none belongs inside a link, so text that
// holds one is a sentence or a block, not something to download.
bool isBreak(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
}

}  // namespace

ClipboardLinkFilter::ClipboardLinkFilter(Clock clock) : m_clock(std::move(clock)) {}

std::optional<std::string> ClipboardLinkFilter::linkToOffer(std::string_view text, bool ownCopy) {
    if (ownCopy) {
        return std::nullopt;
    }
    const std::string_view link = trimmedBy(text, isBreak);
    if (link.size() > kMaxLinkBytes || !hasLinkScheme(link) ||
        std::any_of(link.begin(), link.end(), isBreak)) {
        return std::nullopt;
    }
    const auto now = m_clock();
    std::erase_if(m_offered,
                  [&](const auto& entry) { return now - entry.second >= kRepeatWindow; });
    if (m_offered.find(link) != m_offered.end()) {
        return std::nullopt;
    }
    m_offered.emplace(std::string(link), now);
    return std::string(link);
}

}  // namespace vexel
