// SPDX-License-Identifier: MIT
#include "forwarder/BrowserCookie.h"
#include <algorithm>
#include <cctype>

#include "base/AsciiCase.h"

namespace vexel {

namespace {

// Decides which browser cookies go with a request and joins them into one Cookie header value.
// fromJson and forHost make the cookies; headerFor asks matches about each in turn, and matches
// splits the link with partsOf and needs host, path and scheme to fit. Hosts, schemes and domains
// are lower-cased before they are compared, while paths are compared as they stand.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
};

// Scheme, host (without user, port or IPv6 brackets) and path of a link.
UrlParts partsOf(std::string_view url) {
    UrlParts parts;
    const auto colon = url.find("://");
    // Without a scheme separator all parts stay empty, and matches refuses an empty host.
    if (colon == std::string_view::npos) {
        return parts;
    }
    parts.scheme = lowerAscii(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // The last @ counts, so one inside the user part is not taken for the start of the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        // For [::1]:8080 the bracket closes at index 4, so three characters from index 1 give ::1.
        parts.host = lowerAscii(authority.substr(1, authority.find(']') - 1));
    } else {
        parts.host = lowerAscii(authority.substr(0, authority.find(':')));
    }
    if (authorityEnd == std::string_view::npos || rest[authorityEnd] != '/') {
        parts.path = "/";
        return parts;
    }
    const std::string_view path = rest.substr(authorityEnd);
    parts.path = std::string(path.substr(0, path.find_first_of("?#")));
    return parts;
}

bool isAddress(const std::string& host) {
    return host.find(':') != std::string::npos ||
           std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

bool domainMatches(const std::string& host, std::string domain, bool hostOnly) {
    if (domain.starts_with('.')) {
        domain.erase(0, 1);
    }
    domain = lowerAscii(domain);
    if (host == domain) {
        return true;
    }
    // A cookie for a domain also goes to its subdomains, never to an address.
    return !hostOnly && !isAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& path, const std::string& cookiePath) {
    if (cookiePath.empty() || path == cookiePath) {
        return true;
    }
    // The two differ here, so a path that starts with cookiePath is longer and the index is in
    // range. Cookie path /docs covers /docs/a but not /docsearch.
    return path.starts_with(cookiePath) &&
           (cookiePath.ends_with('/') || path[cookiePath.size()] == '/');
}

bool breaksHeader(std::string_view text, std::string_view alsoRefused) {
    return std::any_of(text.begin(), text.end(), [&](char c) {
        // A plain char may be signed, and UTF-8 bytes from 0x80 up would then count as control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || alsoRefused.find(c) != std::string_view::npos;
    });
}

}  // namespace

std::optional<BrowserCookie> BrowserCookie::fromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    BrowserCookie cookie;
    const std::pair<const char*, std::string*> texts[] = {{"name", &cookie.name},
                                                          {"value", &cookie.value},
                                                          {"domain", &cookie.domain},
                                                          {"path", &cookie.path}};
    // A missing member keeps the struct's default, while one of a wrong type refuses the whole
    // entry.
    for (const auto& [key, text] : texts) {
        const auto member = entry.find(key);
        if (member == entry.end()) {
            continue;
        }
        if (!member->is_string()) {
            return std::nullopt;
        }
        *text = member->get<std::string>();
    }
    const std::pair<const char*, bool*> flags[] = {{"hostOnly", &cookie.hostOnly},
                                                   {"secure", &cookie.secure}};
    for (const auto& [key, flag] : flags) {
        const auto member = entry.find(key);
        if (member == entry.end()) {
            continue;
        }
        if (!member->is_boolean()) {
            return std::nullopt;
        }
        *flag = member->get<bool>();
    }
    // A semicolon would start another cookie in the header, and an equals sign in the name would
    // move where the value begins. An empty name is refused because headerFor takes it for a whole
    // header.
    if (cookie.name.empty() || cookie.domain.empty() || breaksHeader(cookie.name, "=;") ||
        breaksHeader(cookie.value, ";") || breaksHeader(cookie.domain, "") ||
        breaksHeader(cookie.path, "")) {
        return std::nullopt;
    }
    return cookie;
}

BrowserCookie BrowserCookie::forHost(const std::string& header, std::string_view url) {
    BrowserCookie cookie;
    // The defaults stay for the rest, so the header goes to this exact host on any path, over http
    // too.
    cookie.value = header;
    cookie.domain = partsOf(url).host;
    return cookie;
}

bool BrowserCookie::matches(std::string_view url) const {
    const UrlParts parts = partsOf(url);
    if (parts.host.empty() || !domainMatches(parts.host, domain, hostOnly) ||
        !pathMatches(parts.path, path)) {
        return false;
    }
    return !secure || parts.scheme == "https";
}

std::string BrowserCookie::headerFor(const std::vector<BrowserCookie>& cookies,
                                     std::string_view url) {
    std::string header;
    for (const BrowserCookie& cookie : cookies) {
        if (!cookie.matches(url)) {
            continue;
        }
        if (!header.empty()) {
            header += "; ";
        }
        // A nameless cookie is already a complete header value, so it goes in without an equals
        // sign.
        header += cookie.name.empty() ? cookie.value : cookie.name + "=" + cookie.value;
    }
    return header;
}

}  // namespace vexel
