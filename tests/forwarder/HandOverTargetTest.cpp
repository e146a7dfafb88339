// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "forwarder/HandOverTarget.h"

namespace vexel {
namespace {

using Kind = HandOverTarget::Kind;

// Feeds HandOverTarget::of one argument and a working folder and checks what comes back: a kind,
// plus the path, the link or the reason for a refusal. The first test walks a table of paths, file
// URIs and links under one fixed folder. The second sets the length limit against a path that only
// becomes long once the folder is put in front.
TEST(HandOverTarget, SortsEveryKindOfArgument) {
    // The reasons are in the chosen language.
    ASSERT_TRUE(Translator::global().loadFile(VEXEL_SOURCE_DIR "/language/en.dat"));
    struct Case {
        std::string argument;
        Kind kind;
        // The path or link handed over; for Invalid, a part of the reason.
        std::string text;
    };
    const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    const std::string longLink = "http://h/" + std::string(20479 - 9, 'q');
    // The long path row is "/" plus 4087 letters plus the 8 bytes of ".torrent", 4096 in all and
    // so one over the limit.
    const std::vector<Case> cases = {
        {"/srv/a.torrent", Kind::Path, "/srv/a.torrent"},
        {"/srv/LIST.Metalink", Kind::Path, "/srv/LIST.Metalink"},
        // relative to where vexel-open was started, not where vexel runs
        {"sub dir/a.torrent", Kind::Path, "/home/u/sub dir/a.torrent"},
        {"-odd.torrent", Kind::Path, "/home/u/-odd.torrent"},
        {"./a:b.torrent", Kind::Path, "/home/u/./a:b.torrent"},
        {"/srv/notes.txt", Kind::Invalid, "not a .torrent or .metalink file"},
        {"/srv/a.torrent.part", Kind::Invalid, "not a .torrent or .metalink file"},
        // file URIs as a launcher's %U gives them
        {"file:///home/u/%E4%B8%8B%E8%BD%BD/my%20%E7%A7%8D%E5%AD%90%25.torrent", Kind::Path,
         "/home/u/下载/my 种子%.torrent"},
        {"FILE://LocalHost/srv/a%2etorrent", Kind::Path, "/srv/a.torrent"},
        {"file:///srv/a.torrent?x=1#top", Kind::Path, "/srv/a.torrent"},
        {"file://otherhost/x.torrent", Kind::Invalid, "another computer"},
        {"file://localhostx/x.torrent", Kind::Invalid, "another computer"},
        {"file:/srv/a.torrent", Kind::Invalid, "a link of a kind Vexel does not take"},
        {"file:///srv/a%2.torrent", Kind::Invalid, "broken %-escape"},
        {"file:///srv/a%00.torrent", Kind::Invalid, "broken %-escape"},
        {"file:///srv/a.txt", Kind::Invalid, "not a .torrent or .metalink file"},
        // links go as they are
        {magnet, Kind::Link, magnet},
        {"HTTPS://example.org/a%20b.iso", Kind::Link, "HTTPS://example.org/a%20b.iso"},
        {"ftp://host/a.torrent", Kind::Link, "ftp://host/a.torrent"},
        {"sftp://u@host/f", Kind::Link, "sftp://u@host/f"},
        {longLink, Kind::Link, longLink},
        {longLink + "q", Kind::Invalid, "a link longer than 20479 bytes"},
        {"javascript:alert(1)", Kind::Invalid, "a link of a kind Vexel does not take"},
        {"data:text/html,x.torrent", Kind::Invalid, "a link of a kind Vexel does not take"},
        {"thunder://QUFodHRw", Kind::Invalid, "a link of a kind Vexel does not take"},
        {"/" + std::string(4096 - 9, 'a') + ".torrent", Kind::Invalid,
         "a path longer than 4095 bytes"},
        {"", Kind::Invalid, "empty"},
    };
    for (const Case& c : cases) {
        // The folder is the prefix that the rows with relative paths expect; absolute paths, file
        // URIs and links must come out without it.
        const HandOverTarget target = HandOverTarget::of(c.argument, "/home/u");
        EXPECT_EQ(target.kind, c.kind) << c.argument << " -> " << target.text;
        // For a refusal the text is a whole sentence from the language file, so a row names just
        // the part that tells one reason from another.
        if (c.kind == Kind::Invalid) {
            EXPECT_NE(target.text.find(c.text), std::string::npos) << c.argument;
        } else {
            // An accepted text has to match to the byte, which shows that links keep their escapes
            // and letter case.
            EXPECT_EQ(target.text, c.text) << c.argument;
        }
    }
}

// A relative path made absolute may grow past what a path may hold.
TEST(HandOverTarget, PathLimitCountsTheWorkingFolder) {
    // The folder is 101 bytes. With the slash and ".torrent" that leaves 4095 - 101 - 1 - 8 = 3985
    // bytes for the name, so the first path is exactly 4095 bytes long and the second, with one
    // more "n", is 4096.
    const std::string folder = "/" + std::string(100, 'w');
    const std::string fits(4095 - folder.size() - 1 - 8, 'n');
    EXPECT_EQ(HandOverTarget::of(fits + ".torrent", folder).kind, Kind::Path);
    EXPECT_EQ(HandOverTarget::of(fits + "n.torrent", folder).kind, Kind::Invalid);
    // A folder that already ends in a slash must not get a second one.
    EXPECT_EQ(HandOverTarget::of("a.torrent", "/").text, "/a.torrent");
}

}  // namespace
}  // namespace vexel
