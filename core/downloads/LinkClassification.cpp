// SPDX-License-Identifier: MIT
#include "core/downloads/LinkClassification.h"
#include <algorithm>

#include "base/AsciiCase.h"
#include "base/Base64.h"

namespace vexel {

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A local file, not a link: a path has no scheme, so folder names that happen
// to hold "http" or "magnet" must not turn it into a link.
bool isLocalPath(std::string_view lower, std::string_view extension) {
    return endsWith(lower, extension) && lower.find("://") == std::string_view::npos &&
           !lower.starts_with("magnet:");
}

}  // namespace

LinkKind classifyLink(std::string_view text) {
    const std::string lower = lowerAscii(text);
    if (isLocalPath(lower, ".torrent")) {
        return LinkKind::TorrentFile;
    }
    if (isLocalPath(lower, ".metalink")) {
        return LinkKind::MetalinkFile;
    }
    if (lower.find("magnet") != std::string::npos) {
        return LinkKind::Magnet;
    }
    if (lower.find("http") != std::string::npos) {
        return LinkKind::Http;
    }
    if (lower.find("ftp") != std::string::npos) {
        return LinkKind::Ftp;
    }
    if (endsWith(lower, ".torrent")) {
        return LinkKind::TorrentFile;
    }
    if (lower.find("thunder://") != std::string::npos) {
        return LinkKind::Thunder;
    }
    return LinkKind::Unrecognised;
}

std::optional<std::string> decodeThunderLink(std::string_view link) {
    constexpr std::size_t kSchemeLength = 10;
    const std::string decoded =
        base64DecodeLenient(link.substr(std::min(kSchemeLength, link.size())));
    if (decoded.size() < 2) {
        return std::nullopt;
    }
    if (decoded.size() < 4) {
        return decoded.substr(2);
    }
    return decoded.substr(2, decoded.size() - 4);
}

}  // namespace vexel
