// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// What a text handed over for downloading is.
enum class LinkKind {
    Http,
    Magnet,
    TorrentFile,
    Ftp,
    Thunder,
    MetalinkFile,
    Unrecognised,
};

// Classifies a link or a path, ignoring the case of ASCII letters.
LinkKind classifyLink(std::string_view text);

// The link a thunder link wraps: the first ten characters are dropped, the rest
// is base64-decoded leniently (base64DecodeLenient) and two characters are taken off each end.
// Nothing when the decoded text is too short to hold the wrapping.
std::optional<std::string> decodeThunderLink(std::string_view link);

}  // namespace vexel
