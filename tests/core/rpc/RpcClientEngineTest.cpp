// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/DownloadOptions.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::readFile;

// A real aria2c with a prepared file, and the client talking to it.
class RpcClientEngineTest : public ::testing::Test {
protected:
    // Leaves `secret` empty, which tells SetUp to take the secret the engine object has of its
    // own. The other constructor sets both sides to the given text.
    RpcClientEngineTest() = default;
    // An engine whose secret is `engineSecret`.
    explicit RpcClientEngineTest(const std::string& engineSecret)
        : engine(sandbox.path("engine"), {{"rpc-secret", engineSecret}}), secret(engineSecret) {}

    // The engine has to run before a test body sends anything. A fatal failure here keeps the test
    // body from running, and the engine's output is shown with it.
    void SetUp() override {
        ASSERT_TRUE(engine.start()) << readFile(sandbox.path("engine/aria2c.out"));
        ASSERT_TRUE(rpc.initial(secret.empty() ? engine.secret() : secret, engine.rpcPort()));
    }

    // Serves the folder "served" over HTTP on a free port; returns the port.
    int serveFiles() {
        // The folder must exist before the server starts in it. The files can follow later, as the
        // tests do, because the server looks them up at each request.
        std::filesystem::create_directories(sandbox.path("served"));
        const int port = test::freeTcpPort();
        // Kept in a member so that the server outlives this call and serves until the fixture is
        // destroyed.
        httpServer = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                     std::to_string(port), "--directory", sandbox.path("served")},
            sandbox.path("http.log"));
        // The process needs time to start listening; without the wait a download could be refused
        // and fail for a reason that has nothing to do with the client.
        EXPECT_TRUE(test::waitForPort(port, 10s));
        return port;
    }

    // True once the downloaded file has the served bytes and the engine has
    // finished with it.
    bool arrives(const std::string& name, const std::string& bytes) {
        const std::string path = engine.downloadDir() + "/" + name;
        // Looks every 50 ms for up to 20 seconds, so a fast download ends the wait early and a
        // missing one ends in false.
        for (auto deadline = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            // aria2 keeps a control file named after the download with ".aria2" added while it is
            // unfinished. Its absence alone proves nothing, as it is also absent before the
            // download begins, so the file itself must exist and match too.
            if (!std::filesystem::exists(path + ".aria2") && std::filesystem::exists(path) &&
                readFile(path) == bytes) {
                return true;
            }
        }
        return false;
    }

    // Gives the same bytes on each run, since the seed is fixed. A shorter result is therefore a
    // prefix of a longer one.
    static std::string randomBytes(std::size_t size) {
        std::string bytes(size, '\0');
        unsigned state = 12345;
        for (char& c : bytes) {
            // Unsigned arithmetic wraps around by definition, which this generator relies on. With
            // 32 bits the first step takes 12345 to 3554416254.
            state = state * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of such a generator repeat after few
            // steps. The first state gives the byte 220.
            c = static_cast<char>(state >> 16);
        }
        return bytes;
    }

    // Must stay the first member: the engine's initializer asks it for a path, and being destroyed
    // last it outlives the engine, the client and the file server.
    test::Sandbox sandbox;
    test::LogCapture log;
    test::TestEngine engine{sandbox.path("engine")};
    // Empty means that the engine's own secret is used; see SetUp.
    std::string secret;
    RpcClient rpc;
    // Null until serveFiles is called, as several tests need no file server.
    std::unique_ptr<ChildProcess> httpServer;
};

TEST_F(RpcClientEngineTest, AddUriDownloadsTheServedFile) {
    const int port = serveFiles();
    const std::string bytes = randomBytes(700000);
    // The space in the name has to be written as %20 in the link, and the engine saves the file
    // under the decoded name.
    test::writeFile(sandbox.path("served/file one.bin"), bytes);

    const AddResult added =
        rpc.addUri("http://127.0.0.1:" + std::to_string(port) + "/file%20one.bin");
    EXPECT_EQ(added.status, AddStatus::Added);
    // A gid is 16 hexadecimal digits, and regex_match demands that the whole text fits the
    // pattern.
    EXPECT_TRUE(std::regex_match(added.gid, std::regex("[0-9a-f]{16}"))) << added.gid;
    EXPECT_TRUE(arrives("file one.bin", bytes));
}

TEST_F(RpcClientEngineTest, AddTorrentDownloadsFromItsWebSeed) {
    const int port = serveFiles();
    const std::string bytes = randomBytes(300000);
    test::writeFile(sandbox.path("served/seeded.bin"), bytes);
    const std::string torrent = sandbox.path("ws.torrent");
    // The -w option writes the HTTP address into the torrent as a web seed, so the engine can
    // fetch the data without a peer or a tracker.
    ChildProcess mktorrent(
        {"mktorrent", "-w", "http://127.0.0.1:" + std::to_string(port) + "/seeded.bin", "-o",
         torrent, sandbox.path("served/seeded.bin")},
        sandbox.path("mktorrent.log"));
    // The torrent is complete only once the tool has ended with code 0. Going on earlier could
    // send a missing or half-written file.
    ASSERT_EQ(mktorrent.waitFor(30s), 0) << readFile(sandbox.path("mktorrent.log"));

    EXPECT_EQ(rpc.addTorrent(torrent).status, AddStatus::Added);
    EXPECT_TRUE(arrives("seeded.bin", bytes));
}

// The engine answers a metalink with a list of gids; every file it names is
// downloaded, with the checksum it gives.
TEST_F(RpcClientEngineTest, AddMetalinkDownloadsEveryFileItNames) {
    const int port = serveFiles();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const std::string first = randomBytes(200000);
    // The second file is the first 1000 bytes of the other, so the two differ in length and a
    // mix-up would fail the comparison.
    const std::string second = first.substr(0, 1000);
    test::writeFile(sandbox.path("served/first.bin"), first);
    test::writeFile(sandbox.path("served/second.bin"), second);
    // The space and the Chinese characters in the file name check that such a path can be opened.
    test::writeFile(sandbox.path("list 下载.metalink"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">\n"
                    "<file name=\"first.bin\"><size>200000</size><url>" +
                        url +
                        "first.bin</url></file>\n"
                        "<file name=\"second.bin\"><url>" +
                        url + "second.bin</url></file>\n</metalink>\n");

    const AddResult added = rpc.addMetalink(sandbox.path("list 下载.metalink"));
    EXPECT_EQ(added.status, AddStatus::Added);
    // The match allows exactly one gid, so the result carries a single id although the metalink
    // names two files.
    EXPECT_TRUE(std::regex_match(added.gid, std::regex("[0-9a-f]{16}"))) << added.gid;
    EXPECT_TRUE(arrives("first.bin", first));
    EXPECT_TRUE(arrives("second.bin", second));

    // The element is never closed, so the file can be read and sent but the engine cannot use it.
    // That makes it Refused, while the missing file below is Unreadable.
    test::writeFile(sandbox.path("broken.metalink"), "<metalink>");
    const AddResult refused = rpc.addMetalink(sandbox.path("broken.metalink"));
    EXPECT_EQ(refused.status, AddStatus::Refused);
    // The wording belongs to the engine, so the check asks just for some text.
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_EQ(rpc.addMetalink(sandbox.path("missing.metalink")).status, AddStatus::Unreadable);
}

// What the user or the browser chose for a download reaches the engine with
// it, for each way of adding one.
TEST_F(RpcClientEngineTest, DownloadOptionsReachTheEngineWithEachAdd) {
    const int port = serveFiles();
    const std::string bytes = randomBytes(1000);
    test::writeFile(sandbox.path("served/page.bin"), bytes);
    test::writeFile(sandbox.path("one.metalink"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\"><file name=\"m.bin\"><url>"
                    "http://127.0.0.1:" +
                        std::to_string(port) + "/page.bin</url></file></metalink>\n");
    // This torrent has no web seed and no tracker. That is enough here, because for the torrent
    // the test looks at the options and not at the data.
    ChildProcess mktorrent(
        {"mktorrent", "-o", sandbox.path("t.torrent"), sandbox.path("served/page.bin")},
        sandbox.path("mktorrent.log"));
    ASSERT_EQ(mktorrent.waitFor(30s), 0) << readFile(sandbox.path("mktorrent.log"));
    DownloadOptions options;
    // Nothing in the test creates this folder, and its name has a space and non-ASCII characters
    // that must survive the trip to the engine.
    options.folder = sandbox.path("chosen 文件夹");
    options.fileName = "renamed.bin";
    options.referer = "http://127.0.0.1/page.html";
    options.userAgent = "Vexel test agent/1.0";
    options.cookie = "session=abc; theme=dark";
    options.connectionsPerServer = 4;
    // Turns the fields into the engine's own option names, such as `dir`, `out` and `user-agent`,
    // which are read back below.
    const nlohmann::json chosen = engineOptions(options);

    const AddResult uri =
        rpc.addUri("http://127.0.0.1:" + std::to_string(port) + "/page.bin", chosen);
    ASSERT_EQ(uri.status, AddStatus::Added) << uri.reason;
    // Asks the engine itself what it stored for this gid. The params hold no token, yet the engine
    // answers, so multicall has to supply it.
    const nlohmann::json answer = rpc.multicall(
        nlohmann::json::array({{{"methodName", "aria2.getOption"}, {"params", {uri.gid}}}}));
    ASSERT_TRUE(answer.is_array()) << answer.dump();
    // The first index picks the call within the batch; the second unwraps the one-element array
    // that aria2 puts around each successful result.
    const nlohmann::json& got = answer[0][0];
    EXPECT_EQ(got.value("dir", ""), options.folder);
    EXPECT_EQ(got.value("out", ""), "renamed.bin");
    EXPECT_EQ(got.value("referer", ""), options.referer);
    EXPECT_EQ(got.value("user-agent", ""), options.userAgent);
    // The engine lists its headers one per line.
    EXPECT_EQ(got.value("header", ""), "Cookie: session=abc; theme=dark\n");
    // The number 4 comes back as text, since aria2 gives option values as strings.
    EXPECT_EQ(got.value("max-connection-per-server", ""), "4");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Compares the contents and not just the presence of the file, which may exist before its data
    // is complete. The loop also ends at the deadline, so the check after it reports a timeout as
    // a failure.
    while (readFile(options.folder + "/renamed.bin") != bytes &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(readFile(options.folder + "/renamed.bin"), bytes);

    // Passes the engine's option name directly, without engineOptions, to show that both calls
    // forward the object they are given.
    const nlohmann::json folderOnly = {{"dir", sandbox.path("other")}};
    for (const AddResult& added : {rpc.addTorrent(sandbox.path("t.torrent"), folderOnly),
                                   rpc.addMetalink(sandbox.path("one.metalink"), folderOnly)}) {
        // Fatal, because a failed add has no gid to ask about in the next call.
        ASSERT_EQ(added.status, AddStatus::Added) << added.reason;
        const nlohmann::json option = rpc.multicall(
            nlohmann::json::array({{{"methodName", "aria2.getOption"}, {"params", {added.gid}}}}));
        EXPECT_EQ(option[0][0].value("dir", ""), sandbox.path("other")) << option.dump();
    }
}

TEST_F(RpcClientEngineTest, OptionsAndStatisticsOverOneConnection) {
    const nlohmann::json options = rpc.getGlobalOption();
    ASSERT_TRUE(options.is_object());
    EXPECT_EQ(options.value("dir", ""), engine.downloadDir());
    // Zero is aria2's value for no limit, and it is the starting point for the change below.
    EXPECT_EQ(options.value("max-overall-download-limit", ""), "0");
    EXPECT_NE(log.text().find("rpc info(getGlobalOption): get globaloption successfully\n"),
              std::string::npos);

    EXPECT_TRUE(rpc.changeGlobalOption("max-overall-download-limit", "100K"));
    // The engine stores the limit in bytes, so "100K" reads back as 100 * 1024 = 102400. This
    // proves that the change took effect and was not merely acknowledged.
    EXPECT_EQ(rpc.getGlobalOption().value("max-overall-download-limit", ""), "102400");

    const nlohmann::json stat = rpc.getGlobalStat();
    ASSERT_TRUE(stat.is_object());
    const std::regex digits("[0-9]+");
    // aria2 sends these numbers as JSON strings, so code that reads them must convert text.
    for (const char* member : {"downloadSpeed", "numActive"}) {
        ASSERT_TRUE(stat.contains(member) && stat[member].is_string()) << stat.dump();
        EXPECT_TRUE(std::regex_match(stat[member].get<std::string>(), digits)) << stat.dump();
    }
    // Four requests were made by now, and all of them must have shared the first connection.
    EXPECT_EQ(rpc.connectionsOpened(), 1);
}

// Two threads polling at once each keep a connection of their own alive.
TEST_F(RpcClientEngineTest, TwoPollingThreadsKeepAConnectionEach) {
    auto poll = [this](bool options) {
        int answered = 0;
        for (int i = 0; i < 100; ++i) {
            // The comparison yields a bool, which adds 1 for an object and 0 for the null of a
            // failed call.
            answered += (options ? rpc.getGlobalOption() : rpc.getGlobalStat()).is_object();
        }
        return answered;
    };
    int statAnswers = 0;
    // The worker writes `statAnswers` and this thread reads it only after join, so the plain int
    // needs no lock.
    std::thread worker([&] { statAnswers = poll(false); });
    const int optionAnswers = poll(true);
    worker.join();
    EXPECT_EQ(statAnswers, 100);
    EXPECT_EQ(optionAnswers, 100);
    // Two threads with 100 calls each make 200, so a request that had to be repeated must not be
    // counted twice.
    EXPECT_EQ(rpc.requestsSent(), 200);
    EXPECT_GE(rpc.connectionsOpened(), 1);
    // One connection can be enough if the calls never overlap, hence a range. More than two would
    // mean that connections are not reused.
    EXPECT_LE(rpc.connectionsOpened(), 2);
}

// Many threads at once, small answers beside large ones: each thread gets the
// answer to its own request.
TEST_F(RpcClientEngineTest, ManyThreadsAtOnceGetTheirOwnAnswers) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    // Threads count what goes wrong here instead of checking on the spot, and the main thread
    // judges the totals after joining them.
    std::atomic<int> mixUps{0};
    std::atomic<int> failures{0};
    auto ask = [&](int index) {
        // The index makes each link unique, so an answer meant for another thread is recognised by
        // its link as well as by its gid.
        const std::string link = "http://127.0.0.1:9/thread-" + std::to_string(index) + ".bin";
        // Pausing keeps the download in the waiting list, so it stays available for both queries
        // and nothing is fetched.
        const AddResult added = rpc.addUri(link, {{"pause", "true"}});
        if (added.status != AddStatus::Added) {
            ++failures;
            // Without a gid there is nothing to poll. The early return also makes the final
            // request count fall short.
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            const nlohmann::json status = rpc.tellStatus(added.gid, {"gid", "files"});
            if (!status.is_object()) {
                ++failures;
                continue;
            }
            // Both values must match, as the gid and the link come from different parts of the
            // answer.
            const bool own = status.value("gid", "") == added.gid &&
                             status["files"][0]["uris"][0].value("uri", "") == link;
            mixUps += own ? 0 : 1;
            // A long answer: every waiting download with all its members.
            const nlohmann::json waiting = rpc.multicall(nlohmann::json::array(
                {{{"methodName", "aria2.tellWaiting"}, {"params", {0, 1000}}}}));
            if (!waiting.is_array() || !waiting[0][0].is_array()) {
                ++failures;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back(ask, index);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The log is cut to 2000 characters to keep a failure message readable.
    EXPECT_EQ(failures, 0) << log.text().substr(0, 2000);
    EXPECT_EQ(mixUps, 0);
    // Each thread sends one add and two requests per round: 8 * (1 + 2 * 40) = 648. A multicall
    // counts as one request.
    EXPECT_EQ(rpc.requestsSent(), kThreads * (1 + 2 * kRounds));
}

TEST_F(RpcClientEngineTest, EngineRestartedBetweenTwoCallsIsReachedOnANewConnection) {
    ASSERT_TRUE(rpc.getGlobalStat().is_object());
    // Stopping the engine ends the connection that the client still holds from the first call. The
    // client is not told, and its port is not set again.
    engine.process()->stop();
    ASSERT_TRUE(engine.start()) << readFile(sandbox.path("engine/aria2c.out"));

    EXPECT_TRUE(rpc.getGlobalStat().is_object()) << log.text();
    // The call that meets the dead connection has to succeed by itself on a new one, and it still
    // counts as one request: two calls, two requests, two connections.
    EXPECT_EQ(rpc.requestsSent(), 2);
    EXPECT_EQ(rpc.connectionsOpened(), 2);
}

TEST_F(RpcClientEngineTest, SetPortSwitchesToAnotherEngine) {
    // The second engine gets the same secret, because setPort changes the port and leaves the
    // secret as initial set it.
    test::TestEngine second(sandbox.path("second"), {{"rpc-secret", engine.secret()}});
    ASSERT_TRUE(second.start()) << readFile(sandbox.path("second/aria2c.out"));
    ASSERT_EQ(rpc.getGlobalOption().value("dir", ""), engine.downloadDir());

    rpc.setPort(second.rpcPort());
    EXPECT_EQ(rpc.port(), second.rpcPort());
    // The download folder tells the engines apart, so it shows which of them answered.
    EXPECT_EQ(rpc.getGlobalOption().value("dir", ""), second.downloadDir());
    rpc.setPort(engine.rpcPort());
    EXPECT_EQ(rpc.getGlobalOption().value("dir", ""), engine.downloadDir());
    // Each switch costs a new connection. Going back to the first port does not pick up the
    // earlier one.
    EXPECT_EQ(rpc.connectionsOpened(), 3);
}

TEST_F(RpcClientEngineTest, RefusedLinkCarriesTheEngineMessage) {
    // An empty link is not stopped by the client; the engine rejects it, and its message becomes
    // the reason word for word.
    const AddResult refused = rpc.addUri("");
    EXPECT_EQ(refused.status, AddStatus::Refused);
    EXPECT_EQ(refused.reason, "No URI to download.");
    EXPECT_EQ(refused.gid, "");
    // The engine closes after an error answer; the client carries on.
    EXPECT_TRUE(rpc.getGlobalStat().is_object());
}

TEST_F(RpcClientEngineTest, SaveSessionWritesTheSessionFile) {
    const std::string session = rpc.getGlobalOption().value("save-session", "");
    ASSERT_FALSE(session.empty());
    // With the old file gone, whatever is read at the end must have been written by this
    // saveSession call.
    std::filesystem::remove(session);
    // A paused download stays unfinished, which gives the engine an entry to write into the
    // session.
    const nlohmann::json added = rpc.multicall(nlohmann::json::array(
        {{{"methodName", "aria2.addUri"},
          {"params",
           {nlohmann::json::array({"http://127.0.0.1:9/kept.bin"}), {{"pause", "true"}}}}}}));
    ASSERT_TRUE(added.is_array()) << log.text();

    EXPECT_TRUE(rpc.saveSession()) << log.text();
    EXPECT_NE(readFile(session).find("http://127.0.0.1:9/kept.bin"), std::string::npos);
}

TEST_F(RpcClientEngineTest, ShutdownEndsTheEngine) {
    rpc.shutdownEngine();
    EXPECT_NE(log.text().find("rpc info(shutdownEngine):  shutdown aria2 successfully\n"),
              std::string::npos);
    // The answer arrives before the process is gone, so the exit is waited for. Only the fact that
    // it ended is checked, not its exit code.
    EXPECT_TRUE(engine.process()->waitFor(15s).has_value());
}

TEST_F(RpcClientEngineTest, WrongSecretChangesNothing) {
    // The wrong secret contains the right one, so searching the log for the right one below finds
    // a leak of either.
    const std::string wrongSecret = "wrong" + engine.secret();
    test::writeFile(sandbox.path("t.torrent"), "d4:infod4:name1:a6:lengthi1eee");
    // A second client is used so that the fixture's `rpc` keeps the right secret and can look at
    // the engine afterwards.
    RpcClient wrong;
    ASSERT_TRUE(wrong.initial(wrongSecret, engine.rpcPort()));

    for (const AddResult& refused : {wrong.addUri("http://127.0.0.1:9/file.bin"),
                                     wrong.addTorrent(sandbox.path("t.torrent"))}) {
        EXPECT_EQ(refused.status, AddStatus::Refused);
        EXPECT_EQ(refused.reason, "Unauthorized");
    }
    EXPECT_FALSE(wrong.changeGlobalOption("max-overall-download-limit", "100K"));
    EXPECT_TRUE(wrong.getGlobalOption().is_null());

    const std::string text = log.text();
    // Each start stops at the opening brace of the engine's answer, because the text after it is
    // the engine's own.
    for (const char* start : {"rpc error(addUri): error occur! recv msg:\\n{",
                              "rpc error(addTorrent): error occur! recv msg:\\n{",
                              "rpc error(changeGlobalOption): error occur! recv msg:\\n{",
                              "rpc error(getGlobalOption): no result field in response message! "
                              "recv msg:\\n{"}) {
        EXPECT_NE(text.find(start), std::string::npos) << start << "\nin:\n" << text;
    }
    EXPECT_NE(text.find("Unauthorized"), std::string::npos);
    EXPECT_EQ(text.find(engine.secret()), std::string::npos);

    // Asks through the client with the right secret. Counts of zero for active, waiting and
    // stopped downloads show that neither add left a trace.
    const nlohmann::json stat = rpc.getGlobalStat();
    ASSERT_TRUE(stat.is_object());
    EXPECT_EQ(stat.value("numActive", ""), "0");
    EXPECT_EQ(stat.value("numWaiting", ""), "0");
    EXPECT_EQ(stat.value("numStoppedTotal", ""), "0");
    EXPECT_EQ(rpc.getGlobalOption().value("max-overall-download-limit", ""), "0");
}

// Quotation marks, reverse solidi, non-ASCII text and bytes that are no UTF-8:
// everything a body written by hand could break.
class RpcClientHostileTextTest : public RpcClientEngineTest {
protected:
    // The bytes C4 E3 are not valid UTF-8, since C4 must be followed by a continuation byte and E3
    // is none. The final backslash would swallow the closing quote of a JSON string if it were
    // left unescaped.
    RpcClientHostileTextTest() : RpcClientEngineTest("a\"b\\c \"\" 秘密 \xc4\xe3\\") {}
};

TEST_F(RpcClientHostileTextTest, SecretAndLinkArriveIntact) {
    // The engine answers only when the secret arrived byte for byte.
    ASSERT_TRUE(rpc.getGlobalStat().is_object()) << log.text();
    const int port = serveFiles();
    // The name goes into the link as it is, without percent-encoding, so quotes, backslashes and
    // non-ASCII characters all pass through the JSON body. The download is then looked up under
    // the same name.
    const std::string name = "say \"hi\" \\back\\ 下载 ü.bin";
    const std::string bytes = randomBytes(5000);
    test::writeFile(sandbox.path("served/" + name), bytes);

    EXPECT_EQ(rpc.addUri("http://127.0.0.1:" + std::to_string(port) + "/" + name).status,
              AddStatus::Added);
    EXPECT_TRUE(arrives(name, bytes)) << readFile(sandbox.path("http.log"));
}

TEST(RpcClientNoEngineTest, EveryOperationFailsAtOnceWithAnEmptyAnswer) {
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("t.torrent"), "d4:infoe");
    test::LogCapture log;
    RpcClient rpc;
    // The program takes port 0 as "no engine started yet".
    EXPECT_EQ(rpc.port(), 0);
    // Called before initial, so the port is still 0; the result is null, the same as for any other
    // failure.
    EXPECT_TRUE(rpc.getGlobalStat().is_null());
    // The port was free a moment ago, so nothing listens there and the system refuses the
    // connection.
    ASSERT_TRUE(rpc.initial("secret", test::freeTcpPort()));

    // The clock starts after the set-up, so the 500 ms cover all six calls together and leave no
    // room for a wait or a slow retry.
    const auto start = std::chrono::steady_clock::now();
    for (const AddResult& unreachable :
         {rpc.addUri("http://127.0.0.1/file"), rpc.addTorrent(sandbox.path("t.torrent"))}) {
        EXPECT_EQ(unreachable.status, AddStatus::Unreachable);
    }
    EXPECT_FALSE(rpc.changeGlobalOption("split", "5"));
    EXPECT_TRUE(rpc.getGlobalStat().is_null());
    EXPECT_TRUE(rpc.getGlobalOption().is_null());
    rpc.shutdownEngine();
    // A refused connection is not waited on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    // An attempt that is refused does not count as an opened connection.
    EXPECT_EQ(rpc.connectionsOpened(), 0);

    const std::string text = log.text();
    // With no answer to quote, each line ends right after the literal backslash and n, followed by
    // the real line break.
    for (const char* line : {"rpc error(addUri): error occur! recv msg:\\n\n",
                             "rpc error(addTorrent): error occur! recv msg:\\n\n",
                             "rpc error(changeGlobalOption): error occur! recv msg:\\n\n",
                             "rpc error(getGlobalStat): error occur! recv msg:\\n\n",
                             "rpc error(getGlobalOption): no result field in response message! "
                             "recv msg:\\n\n",
                             "rpc error(shutdownEngine): error occur! recv msg:\\n\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    }
}

}  // namespace
}  // namespace vexel
