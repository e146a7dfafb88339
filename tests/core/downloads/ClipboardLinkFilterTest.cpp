// SPDX-License-Identifier: MIT
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/ClipboardLinkFilter.h"
#include "core/downloads/LinkScheme.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// Each row gives a clipboard text and what the filter should offer for it. A text passes only if,
// once the whitespace around it is cut, it is a single link of an accepted scheme. The scheme
// matches in either case, but the link is offered with its letters as copied.
TEST(ClipboardLinkFilter, OffersOneLinkOfAKindTheEngineTakes) {
    // The scheme and host part takes 12 bytes, so this link is exactly kMaxLinkBytes long and is
    // still offered. The row with one more "a" is refused, which makes the limit inclusive.
    const std::string longLink = "http://host/" + std::string(kMaxLinkBytes - 12, 'a');
    // text, Vexel's own copy, what is offered
    const std::vector<std::tuple<std::string, bool, std::optional<std::string>>> cases = {
        {"http://host/a.zip", false, "http://host/a.zip"},
        {"HTTPS://HOST/A.ZIP", false, "HTTPS://HOST/A.ZIP"},
        {"ftp://host/a", false, "ftp://host/a"},
        {"sftp://host/a", false, "sftp://host/a"},
        {"magnet:?xt=urn:btih:abc&dn=a", false, "magnet:?xt=urn:btih:abc&dn=a"},
        {"  \thttp://host/a\r\n", false, "http://host/a"},
        {"\n\nmagnet:?xt=urn:btih:abc\n", false, "magnet:?xt=urn:btih:abc"},
        {longLink, false, longLink},
        {longLink + "a", false, std::nullopt},
        // other schemes, paths and words
        {"thunder://QUFodHRwOi8vYS9iWlo=", false, std::nullopt},
        {"file:///home/u/a.torrent", false, std::nullopt},
        {"/home/u/a.torrent", false, std::nullopt},
        {"www.example.org/a.zip", false, std::nullopt},
        {"", false, std::nullopt},
        {" \n ", false, std::nullopt},
        // a link inside a sentence, or a block of links
        {"see http://host/a", false, std::nullopt},
        {"http://host/a and more", false, std::nullopt},
        {"http://host/a\nhttp://host/b", false, std::nullopt},
        {"http://host/a\r\nhttp://host/b", false, std::nullopt},
        {"http://host/a\thttp://host/b", false, std::nullopt},
        {std::string("http://host/a\0b", 15), false, std::nullopt},
        // what Vexel copied itself
        {"http://host/own", true, std::nullopt},
    };
    // The row with a NUL inside passes its length by hand: 13 bytes of link, the NUL and a "b"
    // make 15. Built from the literal alone, the string would stop at the NUL and read as an
    // ordinary link.
    for (const auto& [text, ownCopy, offered] : cases) {
        // A new filter for each row, because a filter remembers its offers and would carry that
        // memory into later rows.
        ClipboardLinkFilter filter;
        EXPECT_EQ(filter.linkToOffer(text, ownCopy), offered) << "text: " << text;
    }
}

TEST(ClipboardLinkFilter, ALinkIsOfferedAgainOnlyAfterAMinute) {
    TimePoint now{};
    // The filter reads the time through this lambda, which holds now by reference, so adding to
    // now moves its clock without any sleeping.
    ClipboardLinkFilter filter([&now] { return now; });
    const std::string link = "magnet:?xt=urn:btih:abc";

    EXPECT_EQ(filter.linkToOffer(link, false), link);
    now += 1s;
    EXPECT_EQ(filter.linkToOffer(link, false), std::nullopt);
    // whitespace around it makes it no other link
    EXPECT_EQ(filter.linkToOffer(" " + link + "\n", false), std::nullopt);
    // another link in between does not reset the first one's minute
    EXPECT_EQ(filter.linkToOffer("http://host/b", false), "http://host/b");
    // The clock is now at 59 s: the magnet link was offered at 0 s and the other one at 1 s, so
    // both are still inside their minute.
    now += 58s;
    EXPECT_EQ(filter.linkToOffer(link, false), std::nullopt);
    EXPECT_EQ(filter.linkToOffer("http://host/b", false), std::nullopt);
    // a minute after its offer, whatever was copied meanwhile
    now += 1s;
    // At 60 s the link is due again. The refusals at 1 s and 59 s did not restart its minute; only
    // an offer does.
    EXPECT_EQ(filter.linkToOffer(link, false), link);
    now += 1s;
    EXPECT_EQ(filter.linkToOffer("http://host/b", false), "http://host/b");
    // At 91 s only 31 s have passed since the second offer at 60 s, so that offer began a new
    // minute.
    now += 30s;
    EXPECT_EQ(filter.linkToOffer(link, false), std::nullopt);
}

// The clock stands still between the two calls. Had the refused own copy been stored as an offer,
// the second call would fall inside its minute and return nothing.
TEST(ClipboardLinkFilter, AnOwnCopyIsNotRememberedAsOffered) {
    TimePoint now{};
    ClipboardLinkFilter filter([&now] { return now; });
    EXPECT_EQ(filter.linkToOffer("http://host/a", true), std::nullopt);
    EXPECT_EQ(filter.linkToOffer("http://host/a", false), "http://host/a");
}

}  // namespace
}  // namespace vexel
