// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/downloads/LinkClassification.h"
#include "core/downloads/LinkScheme.h"

namespace vexel {

// A link, or the path of a .torrent or .metalink file, classified once where
// it enters the program. Later steps switch on its kind: how the engine gets
// it, what the user is told, whether its files are offered first.
class DownloadLink {
public:
    // Nothing when `text` is no link or too long for the engine. Only the
    // space character is trimmed: tabs and line breaks are part of the text.
    static std::optional<DownloadLink> from(const std::string& text);

    // Never Unrecognised.
    LinkKind kind() const { return m_kind; }
    // What the engine is handed: the text without spaces at its ends, a
    // thunder link unwrapped.
    const std::string& text() const { return m_text; }

    bool operator==(const DownloadLink&) const = default;

private:
    DownloadLink(LinkKind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}

    LinkKind m_kind;
    std::string m_text;
};

}  // namespace vexel
