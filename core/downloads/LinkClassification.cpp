// SPDX-License-Identifier: MIT
#include "core/downloads/LinkClassification.h"
#include <algorithm>
#include <cstdint>

namespace vexel {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A local file, not a link: a path has no scheme, so folder names that happen
// to hold "http" or "magnet" must not turn it into a link.
bool isLocalTorrentPath(std::string_view lower) {
    return endsWith(lower, ".torrent") && lower.find("://") == std::string_view::npos &&
           !lower.starts_with("magnet:");
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

LinkKind classifyLink(std::string_view text) {
    const std::string lower = lowerAscii(text);
    if (isLocalTorrentPath(lower)) {
        return LinkKind::TorrentFile;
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
    const std::string decoded = base64Decode(link.substr(std::min(kSchemeLength, link.size())));
    if (decoded.size() < 2) {
        return std::nullopt;
    }
    if (decoded.size() < 4) {
        return decoded.substr(2);
    }
    return decoded.substr(2, decoded.size() - 4);
}

std::string base64Decode(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0) {
            break;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace vexel
