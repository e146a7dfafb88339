// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexel {

// One cookie as the browser scoped it: sent only to the hosts, paths and
// schemes it was set for, as the browser itself would.
struct BrowserCookie {
    // Empty for a whole Cookie header given without its cookies' scope: it
    // then goes only to the link's own host.
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    bool hostOnly = true;
    bool secure = false;

    bool operator==(const BrowserCookie&) const = default;

    // The cookie of a browser's cookies API entry (name, value, domain, path,
    // hostOnly, secure); nothing for a member of a wrong type, a name or
    // value that would break the header, or no domain.
    static std::optional<BrowserCookie> fromJson(const nlohmann::json& entry);
    // A whole Cookie header value, scoped to the host of `url`.
    static BrowserCookie forHost(const std::string& header, std::string_view url);
    // Whether it goes with a request for `url`.
    bool matches(std::string_view url) const;
    // The Cookie header value for `url`: the matching cookies in order, or
    // empty when none matches.
    static std::string headerFor(const std::vector<BrowserCookie>& cookies, std::string_view url);
};

}  // namespace vexel
