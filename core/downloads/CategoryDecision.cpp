// SPDX-License-Identifier: MIT
#include "core/downloads/CategoryDecision.h"
#include <algorithm>

#include "base/AsciiCase.h"
#include "base/PercentDecoding.h"

namespace vexel {

namespace {

// Where the part after "scheme://" starts; npos for a link without one.
std::size_t authorityStart(std::string_view link) {
    const auto scheme = link.find("://");
    if (scheme == std::string_view::npos || link.find_first_of("/?#") < scheme) {
        return std::string_view::npos;
    }
    return scheme + 3;
}

bool isMagnet(std::string_view link) {
    return lowerAscii(link.substr(0, 7)) == "magnet:";
}

// Expects both sides in lower case. "*.example.org" takes "example.org" and "cdn.example.org" (15
// - 11 - 1 = 3, a dot) but not "badexample.org", where the character before the match is a "d".
bool siteMatches(std::string_view pattern, std::string_view host) {
    if (pattern.starts_with("*.")) {
        pattern.remove_prefix(2);
        return host == pattern || (host.size() > pattern.size() && host.ends_with(pattern) &&
                                   host[host.size() - pattern.size() - 1] == '.');
    }
    return host == pattern;
}

const Category* bySite(const CategoryList& list, const std::string& host) {
    // A pattern of just "*." is empty once its prefix is off and would equal an empty host, so
    // local files and magnet links must leave here.
    if (host.empty()) {
        return nullptr;
    }
    // List order decides, not how exact a pattern is: a wildcard in an earlier category beats the
    // full host name in a later one.
    for (const Category& category : list.categories()) {
        for (const std::string& pattern : category.sites) {
            if (siteMatches(pattern, host)) {
                return &category;
            }
        }
    }
    return nullptr;
}

// The category whose extension ends `name` after a dot, the longest one
// first; a hidden file's leading dot starts no extension.
const Category* byExtension(const CategoryList& list, const std::string& name) {
    const std::string lower = lowerAscii(name);
    const Category* best = nullptr;
    std::size_t bestLength = 0;
    // Both passes share bestLength, and only a longer match replaces the best one. For "a.tar.gz"
    // a user's "gz" (3 with the dot) loses to the shipped "tar.gz" (7), but a user's "tar.gz"
    // stays, because the second pass only ties with it.
    const auto consider = [&](bool builtIns) {
        for (const Category& category : list.categories()) {
            if (category.builtIn != builtIns) {
                continue;
            }
            for (const std::string& extension : category.extensions) {
                const std::size_t length = extension.size() + 1;
                if (length > bestLength && lower.size() > length && lower.ends_with(extension) &&
                    lower[lower.size() - length] == '.') {
                    best = &category;
                    bestLength = length;
                }
            }
        }
    };
    consider(false);
    consider(true);
    return best;
}

// A whole type first, then "type/*" and other trailing-star forms.
const Category* byMimeType(const CategoryList& list, std::string_view mimeType) {
    const std::string type = lowerAscii(mimeType.substr(0, mimeType.find(';')));
    // A pattern of "*" alone has an empty prefix and would take even an unknown type.
    if (type.empty()) {
        return nullptr;
    }
    // Two passes over the whole list let a whole type in a late category beat a wildcard in an
    // early one.
    for (const bool wildcard : {false, true}) {
        for (const Category& category : list.categories()) {
            for (const std::string& pattern : category.mimeTypes) {
                const bool isWildcard = pattern.ends_with('*');
                if (isWildcard != wildcard) {
                    continue;
                }
                if (isWildcard
                        ? type.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1))
                        : type == pattern) {
                    return &category;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

std::string linkFileName(std::string_view link) {
    if (isMagnet(link)) {
        return {};
    }
    std::string_view path = link;
    if (const auto start = authorityStart(link); start != std::string_view::npos) {
        const auto slash = link.find_first_of("/?#", start);
        path = slash == std::string_view::npos ? std::string_view() : link.substr(slash);
        path = path.substr(0, path.find_first_of("?#"));
    }
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
    // Decoding comes last so that an encoded slash does not split the segment.
    return percentDecoded(path.substr(path.rfind('/') + 1));
}

std::string linkHost(std::string_view link) {
    const auto start = authorityStart(link);
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view host = link.substr(start);
    // The path goes first, so that an "@" in it is not taken for the end of the user part; the
    // user goes before the port, since "user:pw@" holds a colon too.
    host = host.substr(0, host.find_first_of("/?#"));
    if (const auto user = host.rfind('@'); user != std::string_view::npos) {
        host.remove_prefix(user + 1);
    }
    // An IPv6 address has colons of its own, so it ends at the bracket: "[::1]:8080" gives "::1".
    if (host.starts_with('[')) {
        return lowerAscii(host.substr(1, host.find(']') - 1));
    }
    return lowerAscii(host.substr(0, host.find(':')));
}

CategoryDecision decideCategory(const CategoryList& list, const CategorySubject& subject) {
    if (const Category* site = bySite(list, linkHost(subject.link))) {
        return {site->id, true};
    }
    if (isMagnet(subject.link)) {
        return {"torrents", true};
    }
    // A typed name is what the file will be called: no other name counts.
    // A remote link's path is the one name the server may still overrule.
    const bool remote = authorityStart(subject.link) != std::string_view::npos;
    const std::string fromLink = subject.fileName.empty() ? linkFileName(subject.link) : "";
    const std::pair<const std::string*, bool> names[] = {
        {&subject.fileName, true}, {&fromLink, !remote}, {&subject.browserFileName, true}};
    for (const auto& [name, settled] : names) {
        if (const Category* category = byExtension(list, *name)) {
            return {category->id, settled};
        }
    }
    if (const Category* category = byMimeType(list, subject.mimeType)) {
        return {category->id, true};
    }
    // "Other" for good once a name or type is known that no category takes.
    const bool nameKnown =
        !subject.fileName.empty() || !subject.browserFileName.empty() || !subject.mimeType.empty();
    return {CategoryList::kOther, nameKnown};
}

std::string categoryOf(const CategoryList& list, const CategorySubject& subject) {
    return decideCategory(list, subject).id;
}

}  // namespace vexel
