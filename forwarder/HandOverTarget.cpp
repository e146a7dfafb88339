// SPDX-License-Identifier: MIT
#include "forwarder/HandOverTarget.h"
#include <optional>
#include <string_view>

#include "base/AsciiCase.h"
#include "base/Translator.h"
#include "core/handover/HandOverRecord.h"

namespace vexel {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True when the text starts with a URI scheme and its colon ("javascript:").
bool hasScheme(std::string_view text) {
    if (text.empty() || !isAsciiLetter(text[0])) {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            return true;
        }
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Nothing when an escape is cut short, not hexadecimal, or a zero byte.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

HandOverTarget invalid(const char* reasonKey) {
    return {HandOverTarget::Kind::Invalid, translate(reasonKey)};
}

// A reason whose text names the limit as "%1".
HandOverTarget overLimit(const char* reasonKey, std::uint32_t limit) {
    std::string reason = translate(reasonKey);
    const std::size_t at = reason.find("%1");
    if (at != std::string::npos) {
        reason.replace(at, 2, std::to_string(limit));
    }
    return {HandOverTarget::Kind::Invalid, std::move(reason)};
}

HandOverTarget pathTarget(std::string path, const std::string& workingFolder) {
    const std::string lower = lowerAscii(path);
    if (!lower.ends_with(".torrent") && !lower.ends_with(".metalink")) {
        return invalid("open_not_torrent_nor_link");
    }
    if (path[0] != '/') {
        path = workingFolder + (workingFolder.ends_with('/') ? "" : "/") + path;
    }
    if (path.size() > kHandOverMaxPathBytes) {
        return overLimit("open_path_too_long", kHandOverMaxPathBytes);
    }
    return {HandOverTarget::Kind::Path, std::move(path)};
}

// file:///p and file://localhost/p name a local file; a query or fragment
// ends the path, as in any URI (a '?' or '#' in a name arrives encoded).
HandOverTarget fileUriTarget(std::string_view uri, const std::string& workingFolder) {
    std::string_view rest = uri.substr(std::string_view("file://").size());
    const std::string lower = lowerAscii(rest.substr(0, std::string_view("localhost/").size()));
    if (lower == "localhost/") {
        rest.remove_prefix(std::string_view("localhost").size());
    }
    if (!rest.starts_with('/')) {
        return invalid("open_file_uri_remote");
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::optional<std::string> path = percentDecoded(rest);
    if (!path) {
        return invalid("open_file_uri_broken");
    }
    return pathTarget(*path, workingFolder);
}

}  // namespace

HandOverTarget HandOverTarget::of(const std::string& argument, const std::string& workingFolder) {
    if (argument.empty()) {
        return invalid("open_empty_argument");
    }
    const std::string lower = lowerAscii(argument.substr(0, 8));
    if (lower.starts_with("file://")) {
        return fileUriTarget(argument, workingFolder);
    }
    if (hasLinkScheme(argument)) {
        if (argument.size() > kHandOverMaxLinkBytes) {
            return overLimit("open_link_too_long", kHandOverMaxLinkBytes);
        }
        return {Kind::Link, argument};
    }
    // Other schemes (javascript:, data:, file:/x) are never taken as file
    // names; "./a:b.torrent" names such a file.
    if (hasScheme(argument)) {
        return invalid("open_scheme_not_taken");
    }
    return pathTarget(argument, workingFolder);
}

}  // namespace vexel
