// SPDX-License-Identifier: MIT
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/BatchSubmission.h"
#include "core/downloads/FileChoice.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LinkRequest.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::addLink;
using test::waitUntil;

// What a command printed on its standard output.
std::string commandOutput(const std::string& command) {
    // Stays empty when the pipe cannot be opened, so a caller sees that as a command that printed
    // nothing.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        // One read takes at most 255 characters and the closing zero, so a longer line arrives in
        // pieces that are joined here.
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            output += buffer.data();
        }
        // Waits for the command to end, so files it writes are complete when this function
        // returns. The exit status is dropped; SetUp therefore checks that the torrent file
        // exists.
        pclose(pipe);
    }
    return output;
}

// Piece-aligned sizes (32 KiB pieces), so no piece spans both files and the
// unchosen one is never touched.
constexpr std::size_t kFirstSize = 12 * 32768;
// That is 163840 bytes in 5 whole pieces, after the 12 pieces of the first file. Changing either
// size to something that is not a multiple of 32768 would make one piece hold bytes of both files,
// and fetching the second would then touch the first.
constexpr std::size_t kSecondSize = 5 * 32768;

// The runner with the choice on, before a real swarm on loopback: opentracker
// tracking only our two-file torrent, and an aria2c seeding it.
class FileChoiceSwarmTest : public ::testing::Test {
protected:
    // The order matters: the torrent gives the hash, the tracker needs the hash in its whitelist,
    // the seeder needs a listening tracker, and the runner starts last, once the engine answers
    // and its settings are in place.
    void SetUp() override {
        std::filesystem::create_directories(m_seed + "/pair");
        std::filesystem::create_directories(m_trackerDir);
        test::writeFile(m_seed + "/pair/first.bin", std::string(kFirstSize, 'a'));
        std::string second(kSecondSize, 'b');
        // Puts a varying letter at each 97th byte so the pieces differ from one another and a
        // misplaced piece would show in the final comparison. At i = 97 the remainder is 17, which
        // gives 't'.
        for (std::size_t i = 0; i < second.size(); i += 97) {
            second[i] = static_cast<char>('c' + i % 20);
        }
        test::writeFile(m_seed + "/pair/second.bin", second);
        const std::string announce =
            "http://127.0.0.1:" + std::to_string(m_trackerPort) + "/announce";
        // The option -l 15 sets pieces of 2^15 = 32768 bytes, which the file sizes above are built
        // on; change them together.
        commandOutput("mktorrent -l 15 -a " + announce + " -o " + m_torrent + " " + m_seed +
                      "/pair >/dev/null 2>&1");
        ASSERT_TRUE(std::filesystem::exists(m_torrent));
        const std::string info = commandOutput("aria2c -S " + m_torrent);
        const auto at = info.find("Info Hash: ");
        ASSERT_NE(at, std::string::npos) << info;
        // The label is 11 characters long, and the hash follows as 40 hexadecimal digits.
        m_hash = info.substr(at + 11, 40);
        m_magnet = "magnet:?xt=urn:btih:" + m_hash + "&tr=" + announce;
        // Written before the tracker starts, which is told to read this file with -w.
        test::writeFile(m_trackerDir + "/whitelist.txt", m_hash + "\n");
        const std::string port = std::to_string(m_trackerPort);
        // With exec the tracker replaces the shell, so the child process held here is the tracker
        // itself and not a shell around it.
        m_tracker = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"sh", "-c",
                                     "cd " + m_trackerDir +
                                         " && exec opentracker -i 127.0.0.1 -p " + port + " -P " +
                                         port + " -d " + m_trackerDir + " -w whitelist.txt"},
            m_sandbox.path("tracker.log"));
        // The seeder announces itself when it starts; if the tracker were not yet listening, that
        // announce would be lost and peers would be found late.
        ASSERT_TRUE(test::waitForPort(m_trackerPort, 10s));
        // The option -V makes aria2c check the files already in the seed folder, so it finds them
        // complete and seeds them, and a ratio of 0 keeps it seeding without limit. DHT, local
        // discovery and peer exchange are off, which leaves the tracker as the way for the peers
        // to meet.
        m_seeder = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"aria2c", "--seed-ratio=0", "-V", "--dir=" + m_seed,
                                     "--listen-port=" + std::to_string(test::freeTcpPort()),
                                     "--enable-dht=false", "--enable-dht6=false",
                                     "--bt-enable-lpd=false", "--enable-peer-exchange=false",
                                     "--disable-ipv6=true", "--summary-interval=0", m_torrent},
            m_sandbox.path("seeder.log"));
        ASSERT_TRUE(m_engine.start());
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
        m_runner.setTicker(&m_ticker);
        m_runner.setChooseFiles(true);
        // Set before start(), so an offer cannot arrive while there is no handler.
        m_runner.setFileChoiceHandler([this](const FileChoice& choice) {
            // Thread: the runner's thread.
            const std::lock_guard guard(m_lock);
            m_offered = choice;
        });
        m_runner.start();
    }

    // Returns the offer, or nothing after 60 seconds. The limit is generous because a magnet must
    // first fetch its metadata from the seeder. The stored offer is not cleared, so a second call
    // in one test would return the same one.
    std::optional<FileChoice> waitForOffer() {
        std::optional<FileChoice> offered;
        waitUntil(
            [&] {
                // Held for one look at a time, so the handler can take the lock between looks and
                // store its offer.
                const std::lock_guard guard(m_lock);
                offered = m_offered;
                return offered.has_value();
            },
            60s);
        return offered;
    }

    // Gives an empty string when the engine knows no such download, so a comparison with a real
    // status simply fails.
    std::string status(const std::string& gid) {
        const nlohmann::json answer = m_rpc.tellStatus(gid, {"status"});
        return answer.is_object() ? answer.value("status", std::string()) : std::string();
    }

    // Adds `target` with the choice on (alone, or in a batch as the add dialog
    // sends it), picks the second file only and checks that only it arrives.
    void downloadSecondOnly(const std::string& target, bool inBatch = false) {
        if (inBatch) {
            m_runner.pushRequest(batchRequest(LinkBatch::parse(target), {}));
        } else {
            m_runner.pushRequest(addLink(target));
        }
        // A failed ASSERT leaves just this helper and not the calling test, so the tests do
        // nothing after calling it.
        const std::optional<FileChoice> offered = waitForOffer();
        ASSERT_TRUE(offered) << "no choice offered";
        ASSERT_EQ(offered->files.size(), 2u);
        EXPECT_EQ(offered->files[0].path, "pair/first.bin");
        EXPECT_EQ(offered->files[0].length, kFirstSize);
        EXPECT_EQ(offered->files[1].path, "pair/second.bin");
        EXPECT_EQ(offered->files[1].length, kSecondSize);
        // Nothing moves before the user chose.
        EXPECT_EQ(status(offered->gid), "paused");

        // File numbers count from 1, so 2 means files[1], second.bin.
        m_runner.pushRequest(ChooseFiles{offered->gid, {2}});
        EXPECT_TRUE(waitUntil([&] { return status(offered->gid) == "complete"; }, 90s))
            << "status " << status(offered->gid);
        const std::string folder = m_engine.downloadDir() + "/pair/";
        EXPECT_EQ(std::filesystem::file_size(folder + "second.bin"), kSecondSize);
        EXPECT_EQ(test::readFile(folder + "second.bin"),
                  test::readFile(m_seed + "/pair/second.bin"));
        // Holds because no piece spans both files; otherwise aria2 would have to write part of the
        // first one too.
        EXPECT_FALSE(std::filesystem::exists(folder + "first.bin"));
    }

    // Declared first because the paths below are built from it while the fixture is constructed.
    // It is also destroyed last, after the processes that work inside it.
    test::Sandbox m_sandbox;
    const std::string m_seed = m_sandbox.path("seed");
    const std::string m_trackerDir = m_sandbox.path("tracker");
    const std::string m_torrent = m_sandbox.path("pair.torrent");
    // Picked once per fixture, so the announce address in the torrent and the tracker's own port
    // agree.
    const int m_trackerPort = test::freeTcpPort();
    std::string m_hash;
    std::string m_magnet;
    std::unique_ptr<test::ChildProcess> m_tracker;
    std::unique_ptr<test::ChildProcess> m_seeder;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    RpcClient m_rpc;
    test::FakeUserPrompt m_prompt;
    Ticker m_ticker;
    RequestRunner m_runner{m_rpc, m_prompt};
    // Guards m_offered, which the runner's thread writes and the test's thread reads.
    std::mutex m_lock;
    std::optional<FileChoice> m_offered;
};

TEST_F(FileChoiceSwarmTest, TorrentFileDownloadsOnlyTheChosenFile) {
    downloadSecondOnly(m_torrent);
}

// A magnet carries the hash and the tracker but no file list, so the offer can come only after the
// metadata has arrived from the seeder.
TEST_F(FileChoiceSwarmTest, MagnetLinkDownloadsOnlyTheChosenFile) {
    downloadSecondOnly(m_magnet);
}

// Same magnet, but sent through LinkBatch and batchRequest, which must lead to the same offer as a
// single link.
TEST_F(FileChoiceSwarmTest, MagnetLinkFromTheAddDialogDownloadsOnlyTheChosenFile) {
    downloadSecondOnly(m_magnet, true);
}

TEST_F(FileChoiceSwarmTest, CancelRemovesTheDownload) {
    m_runner.pushRequest(addLink(m_torrent));
    const std::optional<FileChoice> offered = waitForOffer();
    ASSERT_TRUE(offered);
    // An empty list of files stands for cancelling, not for downloading nothing.
    m_runner.pushRequest(ChooseFiles{offered->gid, {}});
    // Gone from every list: not even a removed result is left.
    EXPECT_TRUE(
        waitUntil([&] { return m_rpc.tellStatus(offered->gid, {"status"}).is_null(); }, 10s))
        << "status " << status(offered->gid);
    EXPECT_FALSE(std::filesystem::exists(m_engine.downloadDir() + "/pair/second.bin"));
}

// Without a swarm: what the runner does with downloads it must not ask about.
class FileChoiceEngineTest : public ::testing::Test {
protected:
    // Leaves the runner unstarted, so each test can still turn the choice on or set a planner
    // before its thread runs.
    void SetUp() override {
        ASSERT_TRUE(m_engine.start());
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
        m_runner.setTicker(&m_ticker);
        m_runner.setFileChoiceHandler([this](const FileChoice&) { ++m_offers; });
    }

    // Returns the gid if exactly one download is active or waiting, and an empty string for none
    // or for several. Paused downloads count, since aria2 lists them as waiting; stopped ones do
    // not.
    std::string onlyGid() {
        const nlohmann::json waiting = m_rpc.multicall(nlohmann::json::array(
            {{{"methodName", "aria2.tellActive"}, {"params", {{"gid"}}}},
             {{"methodName", "aria2.tellWaiting"}, {"params", {0, 10, {"gid"}}}}}));
        std::vector<std::string> gids;
        for (const auto& list : waiting) {
            // A multicall wraps each result in an array of one element, so front() is the actual
            // list of downloads.
            for (const auto& entry : list.front()) {
                gids.push_back(entry["gid"]);
            }
        }
        return gids.size() == 1 ? gids.front() : std::string();
    }

    // A .torrent file of one file, `name`.bin, tracked nowhere.
    std::string singleFileTorrent(const std::string& name) {
        const std::string file = m_sandbox.path(name + ".bin");
        const std::string torrent = m_sandbox.path(name + ".torrent");
        test::writeFile(file, std::string(40000, 's'));
        commandOutput("mktorrent -a http://127.0.0.1:9/announce -o " + torrent + " " + file +
                      " >/dev/null 2>&1");
        return torrent;
    }

    std::string statusOf(const std::string& gid) {
        const nlohmann::json answer = m_rpc.tellStatus(gid, {"status"});
        return answer.is_object() ? answer.value("status", std::string()) : std::string();
    }

    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    RpcClient m_rpc;
    test::FakeUserPrompt m_prompt;
    Ticker m_ticker;
    RequestRunner m_runner{m_rpc, m_prompt};
    // Atomic because the handler counts on the runner's thread while the test reads.
    std::atomic<int> m_offers{0};
};

TEST_F(FileChoiceEngineTest, SingleFileTorrentStartsWithoutAsking) {
    const std::string torrent = singleFileTorrent("single");
    m_runner.setChooseFiles(true);
    m_runner.start();
    m_runner.pushRequest(addLink(torrent));
    std::string gid;
    // The predicate also stores the gid, so the last look that succeeds leaves it ready for the
    // checks below.
    ASSERT_TRUE(waitUntil([&] { return !(gid = onlyGid()).empty(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return statusOf(gid) == "active"; }, 10s)) << statusOf(gid);
    // Checked after the download became active, when the question of its files is already settled.
    EXPECT_EQ(m_offers, 0);
}

TEST_F(FileChoiceEngineTest, ATorrentPlannedForLaterStaysPausedAfterItsFileIsSettled) {
    const std::string torrent = singleFileTorrent("later");
    std::mutex lock;
    std::string planned;
    // The mutex guards `planned` between this callback and the checks at the end of the test.
    m_runner.setStartPlanner([&](const std::string& gid, std::time_t) {
        const std::lock_guard hold(lock);
        planned = gid;
    });
    m_runner.setChooseFiles(true);
    m_runner.start();
    AddLink request = addLink(torrent);
    request.options.startAt = 1800000000;
    m_runner.pushRequest(request);
    // Its one file is settled before the runner takes the next request.
    m_runner.pushRequest(addLink("http://127.0.0.1:1/after"));
    // The second link has nothing to connect to and soon counts as stopped, which proves the
    // runner is done with the torrent before it. Without this marker the paused status could be
    // read too early. The engine reports numbers as strings, hence stoi.
    ASSERT_TRUE(waitUntil(
        [&] { return std::stoi(m_rpc.getGlobalStat().value("numStoppedTotal", "0")) == 1; }, 10s));
    const std::lock_guard hold(lock);
    // Without a gid the status would be empty, and the next check would fail for a misleading
    // reason.
    ASSERT_FALSE(planned.empty());
    EXPECT_EQ(statusOf(planned), "paused");
    EXPECT_EQ(m_offers, 0);
}

// The choice is left at its default here. The magnet must be active at once, with "pause-metadata"
// sent as "false".
TEST_F(FileChoiceEngineTest, ChoiceOffAddsMagnetsAsBefore) {
    m_runner.start();
    const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    m_runner.pushRequest(addLink(magnet));
    std::string gid;
    ASSERT_TRUE(waitUntil([&] { return !(gid = onlyGid()).empty(); }, 10s));
    const nlohmann::json options = m_rpc.multicall(
        nlohmann::json::array({{{"methodName", "aria2.getOption"}, {"params", {gid}}}}));
    ASSERT_TRUE(options.is_array());
    // The first index picks the call, the second unwraps its result. The empty fallback makes a
    // missing option fail the comparison.
    EXPECT_EQ(options[0][0].value("pause-metadata", std::string()), "false");
    EXPECT_EQ(statusOf(gid), "active");
}

// The choice is pushed while no engine runs, and must reach the next engine, which has loaded the
// same download from the saved session.
TEST_F(FileChoiceEngineTest, ChoiceMadeWhileTheEngineIsDownWaitsForIt) {
    const std::string folder = m_sandbox.path("pair");
    const std::string torrent = m_sandbox.path("pair.torrent");
    std::filesystem::create_directories(folder);
    test::writeFile(folder + "/a.bin", std::string(32768, 'a'));
    test::writeFile(folder + "/b.bin", std::string(32768, 'b'));
    commandOutput("mktorrent -l 15 -a http://127.0.0.1:9/announce -o " + torrent + " " + folder +
                  " >/dev/null 2>&1");
    m_runner.setChooseFiles(true);
    m_runner.start();
    m_runner.pushRequest(addLink(torrent));
    // The offer has to be out before the engine stops, or there would be no paused download to
    // save.
    ASSERT_TRUE(waitUntil([&] { return m_offers == 1; }, 10s));
    const std::string gid = onlyGid();
    ASSERT_FALSE(gid.empty());
    // Saved before the stop, so the paused download is in the session file under the gid the
    // choice will name.
    ASSERT_TRUE(m_rpc.saveSession());
    m_engine.process()->stop();

    m_runner.pushRequest(ChooseFiles{gid, {2}});
    // At least one try finds no engine.
    std::this_thread::sleep_for(1500ms);
    // Points the next engine's input at the file the last one saved. Without this the new engine
    // would start empty and the gid would mean nothing to it.
    ConfStore conf(false);
    conf.load(m_engine.confPath());
    conf.set("input-file", conf.get("save-session"));
    conf.save(m_engine.confPath());
    ASSERT_TRUE(m_engine.start());
    EXPECT_TRUE(waitUntil([&] { return statusOf(gid) == "active"; }, 10s)) << statusOf(gid);
    const nlohmann::json options = m_rpc.multicall(
        nlohmann::json::array({{{"methodName", "aria2.getOption"}, {"params", {gid}}}}));
    ASSERT_TRUE(options.is_array());
    // Being active is not enough: this shows that the choice itself arrived, and not just a
    // resume.
    EXPECT_EQ(options[0][0].value("select-file", std::string()), "2");
}

TEST(FileChoiceValuesTest, StatusToChoiceAndBack) {
    const nlohmann::json status = {
        {"dir", "/d/x"},
        {"files",
         {{{"index", "1"}, {"path", "/d/x/t/a.bin"}, {"length", "5"}},
          {{"index", "2"}, {"path", "/elsewhere/b"}, {"length", "18446744073709551615"}},
          {{"index", "3"}, {"path", "/d/xy/c"}, {"length", "junk"}}}}};
    // The folder "/d/x" is cut from paths inside it, so "/d/x/t/a.bin" becomes "t/a.bin", while a
    // path outside stays whole. The second length is the largest 64-bit unsigned value and must
    // survive intact; one that is no number becomes 0 without spoiling the other files.
    const auto choice = fileChoiceFromStatus("g", status);
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->files.size(), 3u);
    EXPECT_EQ(choice->files[0].path, "t/a.bin");
    EXPECT_EQ(choice->files[1].path, "/elsewhere/b");
    EXPECT_EQ(choice->files[1].length, 18446744073709551615u);
    // A sibling folder with the same start is not inside the download folder.
    EXPECT_EQ(choice->files[2].path, "/d/xy/c");
    EXPECT_EQ(choice->files[2].length, 0u);
    // A status without files, or with entries that are not objects, yields no choice at all.
    EXPECT_FALSE(fileChoiceFromStatus("g", nlohmann::json::object()));
    EXPECT_FALSE(fileChoiceFromStatus("g", {{"files", {1, 2}}}));
    EXPECT_EQ(selectFileValue({2}), "2");
    EXPECT_EQ(selectFileValue({1, 3, 10}), "1,3,10");
}

}  // namespace
}  // namespace vexel
