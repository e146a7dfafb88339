// SPDX-License-Identifier: MIT
// Which of the browser's cookies go with a request: the rules a browser
// follows for hosts, paths and secure cookies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forwarder/BrowserCookie.h"

namespace vexel {
namespace {

using nlohmann::json;

BrowserCookie cookie(const json& entry) {
    const std::optional<BrowserCookie> read = BrowserCookie::fromJson(entry);
    EXPECT_TRUE(read) << entry.dump();
    return read.value_or(BrowserCookie{});
}

TEST(BrowserCookieTest, GoesOnlyWhereTheBrowserWouldSendIt) {
    const BrowserCookie hostOnly =
        cookie({{"name", "sid"}, {"value", "1"}, {"domain", "shop.example.org"}});
    const BrowserCookie domain =
        cookie({{"name", "pref"}, {"value", "2"}, {"domain", ".example.org"}, {"hostOnly", false}});
    const BrowserCookie secure = cookie({{"name", "tok"},
                                         {"value", "3"},
                                         {"domain", "shop.example.org"},
                                         {"path", "/files"},
                                         {"secure", true}});
    const BrowserCookie address =
        cookie({{"name", "a"}, {"value", "4"}, {"domain", "0.0.1"}, {"hostOnly", false}});
    const std::vector<BrowserCookie> all = {hostOnly, domain, secure, address};
    const struct {
        const char* url;
        const char* header;
    } kCases[] = {
        {"http://shop.example.org/x", "sid=1; pref=2"},
        {"https://SHOP.example.org:8443/files/a.iso?x=1", "sid=1; pref=2; tok=3"},
        {"https://user:pw@shop.example.org/files", "sid=1; pref=2; tok=3"},
        // Not below the cookie's path, nor only a prefix of a name.
        {"https://shop.example.org/filesystem", "sid=1; pref=2"},
        // A secure cookie never goes over plain http.
        {"http://shop.example.org/files/a.iso", "sid=1; pref=2"},
        {"http://cdn.example.org/a.iso", "pref=2"},
        {"http://example.org/a.iso", "pref=2"},
        {"http://badexample.org/a.iso", ""},
        {"http://example.org.evil.net/a.iso", ""},
        {"http://localhost:8080/landed.bin", ""},
        // A domain cookie never goes to an address that ends like it.
        {"http://127.0.0.1/a", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(BrowserCookie::headerFor(all, c.url), c.header);
    }
}

TEST(BrowserCookieTest, ABareHeaderGoesToItsLinksHostAlone) {
    const std::vector<BrowserCookie> bare = {
        BrowserCookie::forHost("s=1; t=2", "http://127.0.0.1:8000/start.bin")};
    EXPECT_EQ(BrowserCookie::headerFor(bare, "http://127.0.0.1:9000/other"), "s=1; t=2");
    EXPECT_EQ(BrowserCookie::headerFor(bare, "http://localhost:9000/landed.bin"), "");
    EXPECT_EQ(BrowserCookie::headerFor(bare, "http://[::1]:9000/landed.bin"), "");
}

}  // namespace
}  // namespace vexel
