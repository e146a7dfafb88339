// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadLink.h"
#include <utility>

#include "base/NameValueLines.h"

namespace vexel {

// Trims, classifies, then unwraps: a thunder link keeps the kind Thunder while its text becomes
// the decoded link.
std::optional<DownloadLink> DownloadLink::from(const std::string& text) {
    std::string trimmed = trimSpaces(text);
    const LinkKind kind = classifyLink(trimmed);
    if (kind == LinkKind::Unrecognised) {
        return std::nullopt;
    }
    std::optional<std::string> link = std::move(trimmed);
    if (kind == LinkKind::Thunder) {
        link = decodeThunderLink(*link);
    }
    // Measured after unwrapping, so the limit holds for the text the engine gets.
    if (!link || link->size() > kMaxLinkBytes) {
        return std::nullopt;
    }
    return DownloadLink(kind, std::move(*link));
}

}  // namespace vexel
