// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/DownloadText.h"
#include "core/downloads/DownloadsModelRows.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using nlohmann::json;

// Checks how engine answers become the rows of the download list, and what is worked out from
// them: filters, totals, progress and time left. Most tests feed hand-written JSON or rows to the
// functions and compare the results with a table. The last one runs a real engine and a local web
// server, sends the refresh calls and parses their answer, which shows that the calls ask for the
// members the parser reads.
struct StatusCase {
    const char* what;
    json status;
    // Filled by position: gid, name, dir, state, total and completed length, download and upload
    // speed, error code, error message, file path, link. Members left out at the end take their
    // defaults. A member added in the middle of DownloadRow would shift the values of each case
    // below.
    DownloadRow expected;
};

// Engine answers as they come, and what the list makes of them.
const StatusCase kStatusCases[] = {
    {"plain http download, numbers as strings",
     json::parse(R"({"gid":"a1","status":"active","totalLength":"2048","completedLength":"512",
        "downloadSpeed":"100","uploadSpeed":"0","dir":"/d",
        "files":[{"path":"/d/file.iso","uris":[{"uri":"http://h/file.iso"}]}]})"),
     {"a1", "file.iso", "/d", DownloadState::Active, 2048, 512, 100, 0, "", "", "/d/file.iso",
      "http://h/file.iso"}},
    {"only the gid: everything else missing",
     json::parse(R"({"gid":"a2"})"),
     {"a2", "a2", "", DownloadState::Unknown, 0, 0, 0, 0, "", ""}},
    {"numbers as JSON numbers, broken and negative ones count 0",
     json::parse(R"({"gid":"a3","status":"paused","totalLength":300,"completedLength":"12x",
        "downloadSpeed":"-5","uploadSpeed":[1]})"),
     {"a3", "a3", "", DownloadState::Paused, 300, 0, 0, 0, "", ""}},
    {"not named yet: its first link",
     json::parse(
         R"({"gid":"a4","status":"waiting","files":[{"path":"","uris":[{"uri":"http://h/x"}]}]})"),
     {"a4", "x", "", DownloadState::Waiting, 0, 0, 0, 0, "", "", "", "http://h/x"}},
    {"not named yet, a link ending in a slash: the whole link",
     json::parse(R"({"gid":"a5","files":[{"uris":[{"uri":"http://h/"}]}]})"),
     {"a5", "http://h/", "", DownloadState::Unknown, 0, 0, 0, 0, "", "", "", "http://h/"}},
    {"a torrent of several files: the torrent's name",
     json::parse(R"({"gid":"b1","status":"active","totalLength":"10","uploadSpeed":"7",
        "bittorrent":{"info":{"name":"album"}},
        "files":[{"path":"/d/album/1.mp3"},{"path":"/d/album/2.mp3"}]})"),
     {"b1", "album", "", DownloadState::Active, 10, 0, 0, 7, "", "", "/d/album/1.mp3"}},
    {"a magnet without metadata: bittorrent without info",
     json::parse(R"({"gid":"b2","status":"active","bittorrent":{},
        "files":[{"path":"[METADATA]abc"}]})"),
     {"b2", "[METADATA]abc", "", DownloadState::Active, 0, 0, 0, 0, "", "", "[METADATA]abc"}},
    {"a failed download keeps its error text",
     json::parse(R"({"gid":"c1","status":"error","errorCode":"3",
        "errorMessage":"Resource not found","files":[{"path":"/d/gone"}]})"),
     {"c1", "gone", "", DownloadState::Error, 0, 0, 0, 0, "3", "Resource not found", "/d/gone"}},
    {"wrong-typed members",
     json::parse(R"({"gid":"c2","status":5,"errorMessage":7,"files":"x","bittorrent":[]})"),
     {"c2", "c2", "", DownloadState::Unknown, 0, 0, 0, 0, "", ""}},
};

// Compares member by member, so a failure names the member that differs. Connections, seeders and
// the torrent and metadata flags are not looked at here; PeersSeedersAndTheKindOfDownload covers
// them.
TEST(DownloadsModelRows, TurnsEachEngineStatusIntoARow) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.what);
        const DownloadRow row = DownloadsModelRows::fromStatus(c.status);
        const DownloadRow& e = c.expected;
        EXPECT_EQ(row.gid, e.gid);
        EXPECT_EQ(row.name, e.name);
        EXPECT_EQ(row.dir, e.dir);
        EXPECT_EQ(row.state, e.state);
        EXPECT_EQ(row.totalLength, e.totalLength);
        EXPECT_EQ(row.completedLength, e.completedLength);
        EXPECT_EQ(row.downloadSpeed, e.downloadSpeed);
        EXPECT_EQ(row.uploadSpeed, e.uploadSpeed);
        EXPECT_EQ(row.errorCode, e.errorCode);
        EXPECT_EQ(row.errorMessage, e.errorMessage);
        EXPECT_EQ(row.filePath, e.filePath);
        EXPECT_EQ(row.link, e.link);
    }
}

TEST(DownloadsModelRows, JoinsTheThreeListsAndSkipsRefusedOnesAndEntriesWithoutGid) {
    const json answer = json::parse(R"([
        [[{"gid":"a","status":"active"}]],
        {"code":1,"message":"Unauthorized"},
        [[{"gid":"c","status":"complete"},{"status":"error"},{"gid":""},7]]
    ])");
    // In a multicall answer a call that worked is wrapped in an array of one, hence the double
    // brackets, while a refused call is a plain error object. The refused second list must not
    // cost the rows of the third, where the entry without gid, the one with an empty gid and the
    // number 7 are dropped. That leaves a and c.
    const std::vector<DownloadRow> rows = DownloadsModelRows::fromMulticall(answer);
    // ASSERT, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].gid, "a");
    EXPECT_EQ(rows[1].gid, "c");
    // nullptr becomes JSON null. An answer that is not an array gives no rows instead of throwing.
    EXPECT_TRUE(DownloadsModelRows::fromMulticall(nullptr).empty());
    EXPECT_TRUE(DownloadsModelRows::fromMulticall(json::object()).empty());
}

TEST(DownloadsModelRows, FilterAndTotals) {
    json answer;
    std::vector<DownloadRow> rows;
    for (DownloadState state :
         {DownloadState::Active, DownloadState::Waiting, DownloadState::Paused,
          DownloadState::Complete, DownloadState::Error, DownloadState::Removed}) {
        DownloadRow row;
        row.state = state;
        // Six rows with 10 down and 1 up each make the sums of 60 and 6 checked at the end,
        // whatever the state of the row.
        row.downloadSpeed = 10;
        row.uploadSpeed = 1;
        rows.push_back(row);
    }
    // A paused row matches both Waiting and Paused, so the filters overlap and their counts do not
    // add up to the total. A removed row is shown under All alone.
    const struct {
        DownloadFilter filter;
        std::vector<DownloadState> shown;
    } kFilters[] = {
        {DownloadFilter::All,
         {DownloadState::Active, DownloadState::Waiting, DownloadState::Paused,
          DownloadState::Complete, DownloadState::Error, DownloadState::Removed}},
        {DownloadFilter::Active, {DownloadState::Active}},
        {DownloadFilter::Waiting, {DownloadState::Waiting, DownloadState::Paused}},
        {DownloadFilter::Finished, {DownloadState::Complete}},
        {DownloadFilter::Failed, {DownloadState::Error}},
        {DownloadFilter::Paused, {DownloadState::Paused}},
    };
    for (const auto& c : kFilters) {
        std::vector<DownloadState> shown;
        for (const DownloadRow& row : rows) {
            if (DownloadsModelRows::matches(row, c.filter)) {
                shown.push_back(row.state);
            }
        }
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.filter);
    }
    const DownloadTotals sums = DownloadsModelRows::totals(rows);
    EXPECT_EQ(sums.count, 6u);
    // Counts rows in the Active state, one of the six, and not the rows that have a speed, which
    // all six do.
    EXPECT_EQ(sums.active, 1u);
    EXPECT_EQ(sums.downloadSpeed, 60u);
    EXPECT_EQ(sums.uploadSpeed, 6u);
}

TEST(DownloadsModelRows, ProgressStaysWithinItsRange) {
    // Thousandths, rounded down: 1 of 3 gives 333. A total of 0 means the size is unknown and
    // gives 0 instead of a division by zero, and 20 of 10 is capped at 1000.
    const struct {
        std::uint64_t total;
        std::uint64_t done;
        int perMille;
    } kCases[] = {{0, 0, 0}, {0, 5, 0}, {1000, 250, 250}, {3, 1, 333}, {10, 20, 1000}};
    for (const auto& c : kCases) {
        DownloadRow row;
        row.totalLength = c.total;
        row.completedLength = c.done;
        EXPECT_EQ(row.progressPerMille(), c.perMille) << c.total << "/" << c.done;
    }
}

TEST(DownloadsModelRows, PeersSeedersAndTheKindOfDownload) {
    // A "bittorrent" object makes a torrent even when it is empty, as for a magnet, but the number
    // 7 does not. Metadata needs both that object and a path that begins with [METADATA]. Counts
    // are held in 32 bits: 99999999999 is cut to UINT32_MAX and "-1" counts as 0.
    const struct {
        const char* status;
        std::uint32_t connections;
        std::uint32_t seeders;
        bool torrent;
        bool metadata;
    } kCases[] = {
        {R"({"gid":"h","connections":"4","files":[{"path":"/d/a"}]})", 4, 0, false, false},
        {R"({"gid":"t","connections":"12","numSeeders":"3","bittorrent":{"info":{"name":"x"}},
            "files":[{"path":"/d/x/1"}]})",
         12, 3, true, false},
        {R"({"gid":"m","bittorrent":{},"files":[{"path":"[METADATA]0123abcd"}]})", 0, 0, true,
         true},
        // Only the engine's relative path marks metadata, never a file's name.
        {R"({"gid":"f","files":[{"path":"[METADATA]x"}]})", 0, 0, false, false},
        {R"({"gid":"n","bittorrent":{},"files":[{"path":"/d/[METADATA]x"}]})", 0, 0, true, false},
        {R"({"gid":"w","connections":"99999999999","numSeeders":"-1","bittorrent":7})", UINT32_MAX,
         0, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        const DownloadRow row = DownloadsModelRows::fromStatus(json::parse(c.status));
        EXPECT_EQ(row.connections, c.connections);
        EXPECT_EQ(row.numSeeders, c.seeders);
        EXPECT_EQ(row.isTorrent, c.torrent);
        EXPECT_EQ(row.isMetadata, c.metadata);
    }
}

TEST(DownloadsModelRows, SecondsLeftRoundUpAndAreUnknownWithoutSizeOrSpeed) {
    constexpr std::uint64_t kDay = 24 * 3600;
    // Rounding up keeps the time from reaching 0 while bytes are missing: 1000 - 899 leaves 101
    // bytes, which at 100 a second is 2 seconds. More done than the total gives 0 and not a huge
    // unsigned difference. kMaxSecondsLeft is the last value still shown. With both size and speed
    // at UINT64_MAX, the usual (left + speed - 1) / speed would wrap and give 0, where 1 is
    // expected.
    const struct {
        std::uint64_t total;
        std::uint64_t done;
        std::uint64_t speed;
        std::optional<std::uint64_t> seconds;
    } kCases[] = {
        {1000, 0, 100, 10},
        {1000, 1, 100, 10},
        {1000, 899, 100, 2},
        {1000, 1000, 100, 0},
        {1000, 2000, 100, 0},
        {0, 0, 100, std::nullopt},
        {1000, 0, 0, std::nullopt},
        {kMaxSecondsLeft, 0, 1, kMaxSecondsLeft},
        {kMaxSecondsLeft + 1, 0, 1, std::nullopt},
        {UINT64_MAX, 0, 1, std::nullopt},
        {UINT64_MAX, 0, UINT64_MAX, 1},
        {200 * kDay * 1000, 100 * kDay * 1000, 1000, 100 * kDay},
    };
    for (const auto& c : kCases) {
        DownloadRow row;
        row.totalLength = c.total;
        row.completedLength = c.done;
        row.downloadSpeed = c.speed;
        EXPECT_EQ(row.secondsLeft(), c.seconds) << c.total << " " << c.done << " " << c.speed;
    }
}

// The refresh asks the real engine for every member the rows use: a magnet
// waiting for its metadata, a plain link, and a link the server does not have.
TEST(DownloadsModelRows, RowsOfARealEngine) {
    using namespace std::chrono_literals;
    // Declared before the web server and the engine, so it is destroyed after them, while neither
    // is using its folders any more.
    test::Sandbox sandbox;
    const std::string served = sandbox.path("served");
    // The folder stays empty, so the server answers 404 for missing.bin.
    std::filesystem::create_directories(served);
    const int webPort = test::freeTcpPort();
    test::ChildProcess web({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                            std::to_string(webPort), "--directory", served},
                           sandbox.path("http.log"));
    // The server needs a moment to listen. A download added earlier could fail on a refused
    // connection, which is a different error from the one expected below.
    ASSERT_TRUE(test::waitForPort(webPort, 10s));
    test::TestEngine engine(sandbox.path("engine"));
    ASSERT_TRUE(engine.start());
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));

    const std::string base = "http://127.0.0.1:" + std::to_string(webPort) + "/";
    // Paused, so it never looks for peers and stays a magnet without metadata for the whole test.
    const std::string magnet =
        rpc.addUri("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567",
                   {{"pause", "true"}})
            .gid;
    const std::string plain = rpc.addUri(base + "later.bin", {{"pause", "true"}}).gid;
    // The one download that is not paused, so it runs into the 404. A single try keeps the engine
    // from repeating it.
    const std::string missing = rpc.addUri(base + "missing.bin", {{"max-tries", "1"}}).gid;
    // An empty gid means the add failed. Stopping here also keeps the comparisons by gid below
    // meaningful.
    ASSERT_FALSE(magnet.empty());
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(missing.empty());

    json answer;
    std::vector<DownloadRow> rows;
    // Holds rows by reference, so each call looks at the list from the latest refresh.
    const auto failed = [&] {
        for (const DownloadRow& row : rows) {
            if (row.gid == missing && row.state == DownloadState::Error) {
                return true;
            }
        }
        return false;
    };
    // Each try replaces both answer and rows, so the checks below see the raw JSON and the parsed
    // rows of the same refresh, the one in which the missing file had failed.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            answer = rpc.multicall(DownloadsModelRows::refreshCalls());
            rows = DownloadsModelRows::fromMulticall(answer);
            return failed();
        },
        20s));
    // The two paused downloads and the failed one are in different lists of the engine, so three
    // rows mean that the lists were joined and none was counted twice.
    ASSERT_EQ(rows.size(), 3u);
    // Zero counts look the same as members never asked for: see them asked.
    for (const json& list : answer) {
        // front() takes the list out of the array of one that multicall wraps around each result.
        for (const json& status : list.front()) {
            EXPECT_TRUE(status.contains("connections")) << status.dump();
            // The engine reports seeders for BitTorrent downloads, so the plain links are not
            // expected to have the member.
            if (status.value("gid", "") == magnet) {
                EXPECT_TRUE(status.contains("numSeeders")) << status.dump();
            }
        }
    }
    for (const DownloadRow& row : rows) {
        SCOPED_TRACE(row.gid);
        // Comparing two booleans checks both directions: true for the magnet and false for the two
        // links.
        EXPECT_EQ(row.isTorrent, row.gid == magnet);
        EXPECT_EQ(row.isMetadata, row.gid == magnet);
        EXPECT_EQ(row.connections, 0u);
        // Paused and failed downloads have no speed, so no time can be worked out.
        EXPECT_FALSE(row.secondsLeft().has_value());
        if (row.gid == missing) {
            // Code 3 is the engine's "resource not found". Its path is followed from the 404 to
            // the words the user reads.
            EXPECT_EQ(row.errorCode, "3");
            ASSERT_TRUE(Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat"));
            EXPECT_EQ(DownloadText::error(row.errorCode, row.errorMessage),
                      "The file was not found on the server.");
            // The Translator is shared by the whole process and this test has no fixture to reset
            // it.
            Translator::global() = Translator();
        }
    }
}

}  // namespace
}  // namespace vexel
