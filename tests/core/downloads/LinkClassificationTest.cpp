// SPDX-License-Identifier: MIT
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadLink.h"
#include "core/downloads/LinkClassification.h"
#include "core/downloads/LinkPassword.h"

namespace vexel {
namespace {

TEST(ClassifyLink, Table) {
    const std::vector<std::pair<std::string, LinkKind>> cases = {
        {"HTTPS://EXAMPLE.ORG/FILE.ZIP", LinkKind::Http},
        {"http://127.0.0.1/a.torrent", LinkKind::Http},
        {"magnet:?xt=urn:btih:abc&tr=http://tracker/announce", LinkKind::Magnet},
        {"MAGNET:?xt=urn:btih:abc", LinkKind::Magnet},
        {"/home/u/a.TORRENT", LinkKind::TorrentFile},
        {"/home/u/a.torrent.txt", LinkKind::Unrecognised},
        {".torrent", LinkKind::TorrentFile},
        {"torrent", LinkKind::Unrecognised},
        {"sftp://host/file", LinkKind::Ftp},
        {"ftp://host/file", LinkKind::Ftp},
        {"thunder://QUFodHRwOi8vYS9iWlo=", LinkKind::Thunder},
        {"see thunder://QUFodHRwOi8vYS9iWlo=", LinkKind::Thunder},
        {"THUNDER://QUFodHRwOi8vYS9iWlo=", LinkKind::Thunder},
        // a thunder link whose base64 happens to hold "ftp" is sent as it stands
        {"thunder://QUFftpZZ", LinkKind::Ftp},
        {"/home/u/a.torrent\t", LinkKind::Unrecognised},
        {"/home/u/a.torrent\n", LinkKind::Unrecognised},
        {"", LinkKind::Unrecognised},
        {"   ", LinkKind::Unrecognised},
        {"just words", LinkKind::Unrecognised},
        // local paths stay files whatever their folders are called
        {"/home/u/http-stuff/a.torrent", LinkKind::TorrentFile},
        {"/srv/ftp/magnet/A.Torrent", LinkKind::TorrentFile},
        {"magnet:?xt=urn:btih:abc&dn=a.torrent", LinkKind::Magnet},
        {"ftp://host/a.torrent", LinkKind::Ftp},
        {"/home/u/http-stuff/a.METALINK", LinkKind::MetalinkFile},
        {"https://host/a.metalink", LinkKind::Http},
        {"/home/u/a.metalink.part", LinkKind::Unrecognised},
    };
    for (const auto& [text, kind] : cases) {
        EXPECT_EQ(classifyLink(text), kind) << "text: " << text;
    }
}

TEST(DecodeThunderLink, Table) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        // "AAhttp://a/bZZ"
        {"thunder://QUFodHRwOi8vYS9iWlo=", "http://a/b"},
        // the first ten characters are dropped whatever they are
        {"xxxxxxxxxxQUFodHRwOi8vYS9iWlo=", "http://a/b"},
        // "AAx" and "AAxy": only the first two are dropped
        {"thunder://QUF4", "x"},
        {"thunder://QUF4eQ==", ""},
        // "AA": nothing left, but the wrapping was there
        {"thunder://QUE=", ""},
        // decoded text too short to hold the wrapping
        {"thunder://", std::nullopt},
        {"thunder://QQ==", std::nullopt},
        {"thunder:", std::nullopt},
    };
    for (const auto& [link, expected] : cases) {
        EXPECT_EQ(decodeThunderLink(link), expected) << "link: " << link;
    }
}

// What the engine is handed for a text, and as what; texts that cannot be sent
// are no link at all.
TEST(DownloadLink, ClassifiedOnceWithWhatTheEngineGets) {
    struct Case {
        std::string text;
        std::optional<std::pair<LinkKind, std::string>> link;
    };
    const std::string longest = "http://127.0.0.1:1/" + std::string(20460, 'a');
    const std::vector<Case> cases = {
        {"  " + longest + "  ", std::pair(LinkKind::Http, longest)},
        {longest + "a", std::nullopt},
        {"", std::nullopt},
        {"    ", std::nullopt},
        {"just words", std::nullopt},
        // decodes to nothing, or to one character
        {"thunder://", std::nullopt},
        {"thunder://QQ==", std::nullopt},
        {" thunder://QUFodHRwOi8vYS9iWlo=", std::pair(LinkKind::Thunder, "http://a/b")},
        {"magnet:?xt=urn:btih:abc ", std::pair(LinkKind::Magnet, "magnet:?xt=urn:btih:abc")},
        {"/srv/http/a.torrent", std::pair(LinkKind::TorrentFile, "/srv/http/a.torrent")},
        {"/srv/a.metalink", std::pair(LinkKind::MetalinkFile, "/srv/a.metalink")},
        {"sftp://host/f", std::pair(LinkKind::Ftp, "sftp://host/f")},
        // only spaces are trimmed: a tab belongs to the text
        {"/srv/a.torrent\t", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<DownloadLink> link = DownloadLink::from(c.text);
        ASSERT_EQ(link.has_value(), c.link.has_value()) << "text: " << c.text.substr(0, 60);
        if (link) {
            EXPECT_EQ(link->kind(), c.link->first) << c.text;
            EXPECT_EQ(link->text(), c.link->second) << c.text.substr(0, 60);
        }
    }
    EXPECT_EQ(longest.size(), kMaxLinkBytes);
}

TEST(WithoutPassword, Table) {
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"ftp://user:secret@host/f.iso", "ftp://user@host/f.iso"},
        {"HTTPS://u:p%40ss@example.org:8443/a?b=c@d", "HTTPS://u@example.org:8443/a?b=c@d"},
        {"sftp://:only@host", "sftp://@host"},
        {"http://a:b@c:d@host/x", "http://a@host/x"},
        {"ftp://user@host/f", "ftp://user@host/f"},
        {"http://host:8080/p:q@r", "http://host:8080/p:q@r"},
        {"http://host/#a:b@c", "http://host/#a:b@c"},
        {"magnet:?xt=urn:btih:0123&tr=udp://a:b@t", "magnet:?xt=urn:btih:0123&tr=udp://a:b@t"},
        {"", ""},
    };
    for (const auto& [link, kept] : kCases) {
        EXPECT_EQ(withoutPassword(link), kept) << link;
    }
}

}  // namespace
}  // namespace vexel
