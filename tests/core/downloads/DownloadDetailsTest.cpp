// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadDetails.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The multicall's answer as the engine shapes it: [result] per call, or an
// error object.
json answer(const json& files, const json& peers, const json& status) {
    return json::array({files, peers, status});
}

// A successful call arrives wrapped in an array of one element, while a refused one is a bare
// object like kRefused. This shape is how the two are told apart.
json ok(const json& value) {
    return json::array({value});
}

// The refusal that a getPeers call gets for a plain link. It has to cost only the peers: the file
// list in the same answer must still be read.
const json kRefused = {{"code", 1}, {"message", "No peer data is available for GID#1"}};

// Runs prepared answers through the parser without an engine. The engine sends numbers and
// booleans as strings, so "70000" has to become 70000 and "false" has to become false. Refused
// calls and values of the wrong type must give defaults, not exceptions.
TEST(DownloadDetailsTest, FilesAndPeersOfTheEnginesAnswers) {
    const json httpFile = {{"index", "1"},
                           {"path", "/downloads/page.bin"},
                           {"length", "70000"},
                           {"completedLength", "35000"},
                           {"selected", "true"},
                           {"uris",
                            {{{"uri", "http://a/page.bin"}, {"status", "used"}},
                             {{"uri", "http://a/page.bin"}, {"status", "waiting"}},
                             {{"uri", "http://b/page.bin"}, {"status", "waiting"}}}}};
    // The link listed twice (once per connection) is shown once.
    const std::vector<DownloadFile> httpFiles{
        {1, "/downloads/page.bin", 70000, 35000, true, {"http://a/page.bin", "http://b/page.bin"}}};
    const json torrentFiles = {{{"index", "1"},
                                {"path", "/downloads/album/one.bin"},
                                {"length", "40000"},
                                {"completedLength", "40000"},
                                {"selected", "true"},
                                {"uris", json::array()}},
                               {{"index", "2"},
                                {"path", "/downloads/album/two.bin"},
                                {"length", "50000"},
                                {"completedLength", "0"},
                                {"selected", "false"},
                                {"uris", json::array()}}};
    // The second peer has the bit field f0, 1111 0000 in binary. With 6 pieces it has the first 4,
    // and 4 * 1000 / 6 rounds down to 666 per mille. The first peer is marked as a seeder and
    // counts as 1000 without looking at its field.
    const json peers = {{{"peerId", "-TR2940-%A1%B2c3d4e5f6g7"},
                         {"ip", "192.0.2.7"},
                         {"port", "51413"},
                         {"bitfield", "ffff"},
                         {"amChoking", "true"},
                         {"downloadSpeed", "2048"},
                         {"uploadSpeed", "0"},
                         {"seeder", "true"}},
                        {{"peerId", "A2-1-37-0-%00%01%02%03%04%05%06%07%08%09"},
                         {"ip", "2001:db8::1"},
                         {"port", "6881"},
                         {"bitfield", "f0"},
                         {"downloadSpeed", "0"},
                         {"uploadSpeed", "512"},
                         {"seeder", "false"}}};
    // The bittorrent entry marks the download as a torrent, and numPieces says how many bits of a
    // peer's field count. The bits after them only fill up the last byte.
    const json torrentStatus = {{"numPieces", "6"}, {"bittorrent", {{"mode", "multi"}}}};

    // One prepared answer with the details expected from it. hasPeers is kept apart from the peer
    // list because an empty list alone does not say whether the download can have peers.
    struct Case {
        const char* name;
        json result;
        std::vector<DownloadFile> files;
        bool hasPeers;
        std::vector<DownloadPeer> peers;
    };
    // A plain link has no peers whether the call is refused or returns an empty list. Without a
    // status the field f0 is measured against its own 8 bits, which gives 500 instead of 666. In
    // the last case 42 and "peer" are no objects and are skipped, the length -5 becomes 0, the
    // port 99999 is held at 65535, an unusable "selected" counts as true, and a real boolean or
    // number is accepted beside the string form.
    const std::vector<Case> cases{
        {"http, getPeers refused",
         answer(ok(json::array({httpFile})), kRefused, ok({{"numPieces", "1"}})),
         httpFiles,
         false,
         {}},
        {"http, getPeers an empty list",
         answer(ok(json::array({httpFile})), ok(json::array()), ok({{"numPieces", "1"}})),
         httpFiles,
         false,
         {}},
        {"torrent of two files, one left out",
         answer(ok(torrentFiles), ok(peers), ok(torrentStatus)),
         {{1, "/downloads/album/one.bin", 40000, 40000, true},
          {2, "/downloads/album/two.bin", 50000, 0, false}},
         true,
         // The seeder has everything whatever its field says; 4 of 6 pieces.
         {{"192.0.2.7", 51413, 2048, 0, true, 1000, "Transmission"},
          {"2001:db8::1", 6881, 0, 512, false, 666, "aria2 1.37.0"}}},
        {"torrent without a status answer: the field's bits count",
         answer(ok(torrentFiles), ok(json::array({peers[1]})), kRefused),
         {{1, "/downloads/album/one.bin", 40000, 40000, true},
          {2, "/downloads/album/two.bin", 50000, 0, false}},
         true,
         {{"2001:db8::1", 6881, 0, 512, false, 500, "aria2 1.37.0"}}},
        {"gone: every call refused", answer(kRefused, kRefused, kRefused), {}, false, {}},
        {"no answer at all", json(), {}, false, {}},
        {"wrong shapes",
         answer(ok(json::array({42, {{"index", 3}, {"length", -5}, {"selected", 1}}})),
                ok(json::array({"peer", {{"port", "99999"}, {"seeder", true}}})),
                ok({{"bittorrent", json::object()}})),
         {{3, "", 0, 0, true}},
         true,
         {{"", 65535, 0, 0, true, 1000, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadDetails details = DownloadDetails::fromMulticall("abc", c.result);
        // The gid comes from the argument and not from the answer, so it is set even when the
        // answer is empty.
        EXPECT_EQ(details.gid, "abc");
        EXPECT_EQ(details.files, c.files);
        EXPECT_EQ(details.hasPeers, c.hasPeers);
        EXPECT_EQ(details.peers, c.peers);
    }
}

TEST(DownloadDetailsTest, BitfieldsAndPeerIds) {
    // Bits are counted in tenths of a percent: "80" has one bit of 8 set, which gives 125. With 0
    // pieces the length of the field takes their place, four bits for each hex digit, so "FFFF" is
    // 16 of 16. Empty or non-hex text gives no value, which differs from 0, the value of a peer
    // that has nothing yet.
    const std::vector<std::tuple<std::string, std::uint64_t, std::optional<int>>> fields{
        {"", 10, std::nullopt},
        {"zz", 8, std::nullopt},
        {"ff", 8, 1000},
        {"80", 8, 125},
        {"ffc0", 10, 1000},
        {"FFFF", 0, 1000},
        {"0", 0, 0},
        // More bits than pieces: never above everything.
        {"ff", 3, 1000},
    };
    for (const auto& [hex, pieces, expected] : fields) {
        EXPECT_EQ(DownloadDetails::bitfieldPerMille(hex, pieces), expected) << hex << " " << pieces;
    }
    // The id is unescaped before it is matched, so "%2DUT3550%2D" is read as "-UT3550-". Two forms
    // are known: a two-letter code between dashes, which gives the name alone, and A2 with a
    // version whose dashes become dots. An A2 id without a readable version still gives the plain
    // name, and an unknown code gives an empty text rather than a guess.
    const std::vector<std::pair<std::string, std::string>> ids{
        {"-qB4350-abcdefghijkl", "qBittorrent"},
        {"%2DUT3550%2D%01%02", "\u00B5Torrent"},
        {"-lt0D80-%01", "rTorrent"},
        {"A2-1-36-0-%00", "aria2 1.36.0"},
        {"A2-%FF", "aria2"},
        {"-ZZ1000-abc", ""},
        {"M7-22-1--abc", ""},
        // Broken escapes stay as they are.
        {"-TR29%4", ""},
        {"%", ""},
        {"", ""},
    };
    for (const auto& [id, client] : ids) {
        EXPECT_EQ(DownloadDetails::clientOf(id), client) << id;
    }
}

// One multicall to a real engine for a plain link and for a torrent of two
// files of which one is left out.
TEST(DownloadDetailsTest, DetailsOfARealEngine) {
    test::Sandbox sandbox;
    const std::string served = sandbox.path("served");
    std::filesystem::create_directories(served + "/album");
    test::writeFile(served + "/page.bin", std::string(70000, 'p'));
    test::writeFile(served + "/album/one.bin", std::string(40000, 'a'));
    test::writeFile(served + "/album/two.bin", std::string(50000, 'b'));
    // The web server gets a port that was free a moment ago, and the wait below makes sure that it
    // answers before the engine is sent there.
    const int webPort = test::freeTcpPort();
    test::ChildProcess web({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                            std::to_string(webPort), "--directory", served},
                           sandbox.path("http.log"));
    ASSERT_TRUE(test::waitForPort(webPort, 10s));
    const std::string base = "http://127.0.0.1:" + std::to_string(webPort) + "/";
    const std::string torrent = sandbox.path("album.torrent");
    // The -w option puts the web server into the torrent as a source, so the engine needs neither
    // a tracker nor another peer for the album.
    test::ChildProcess mktorrent({"mktorrent", "-w", base, "-o", torrent, served + "/album"},
                                 sandbox.path("mktorrent.log"));
    // The program has to finish before addTorrent reads the file. Its log is printed on failure
    // because the exit code alone says little.
    ASSERT_EQ(mktorrent.waitFor(30s), 0) << test::readFile(sandbox.path("mktorrent.log"));
    test::TestEngine engine(sandbox.path("engine"));
    ASSERT_TRUE(engine.start());
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));

    const std::string plain = rpc.addUri(base + "page.bin").gid;
    // File numbers in select-file start at 1, so "2" picks two.bin and leaves one.bin out. The
    // checks below therefore expect files[0] to be unselected and files[1] to be selected.
    const std::string album = rpc.addTorrent(torrent, {{"select-file", "2"}}).gid;
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(album.empty());

    // Declared outside the lambda so that the details of the last poll remain for the checks that
    // follow.
    DownloadDetails page;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            page = DownloadDetails::fetch(rpc, plain);
            // The size is tested first: an early answer may have no file yet, and files[0] would
            // then be out of range.
            return page.files.size() == 1 && page.files[0].completedLength == 70000;
        },
        20s));
    EXPECT_EQ(page.gid, plain);
    EXPECT_EQ(page.files[0].index, 1);
    EXPECT_EQ(page.files[0].path, engine.downloadDir() + "/page.bin");
    EXPECT_EQ(page.files[0].length, 70000u);
    EXPECT_TRUE(page.files[0].selected);
    // The engine can list a link once per connection, yet the details must show it a single time.
    EXPECT_EQ(page.files[0].uris, std::vector<std::string>{base + "page.bin"});
    EXPECT_FALSE(page.hasPeers);
    EXPECT_TRUE(page.peers.empty());

    // One fetch is enough here, as names, lengths and selection come from the torrent itself. The
    // completed length is not checked because the download may still be running.
    const DownloadDetails albumDetails = DownloadDetails::fetch(rpc, album);
    ASSERT_EQ(albumDetails.files.size(), 2u);
    EXPECT_EQ(albumDetails.files[0].path, engine.downloadDir() + "/album/one.bin");
    EXPECT_EQ(albumDetails.files[0].length, 40000u);
    EXPECT_FALSE(albumDetails.files[0].selected);
    EXPECT_EQ(albumDetails.files[1].length, 50000u);
    EXPECT_TRUE(albumDetails.files[1].selected);
    EXPECT_TRUE(albumDetails.hasPeers);

    // A gid the engine does not know: nothing, and no crash.
    const DownloadDetails unknown = DownloadDetails::fetch(rpc, "0123456789abcdef");
    EXPECT_TRUE(unknown.files.empty());
    EXPECT_FALSE(unknown.hasPeers);
}

}  // namespace
}  // namespace vexel
