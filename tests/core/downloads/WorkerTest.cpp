// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/BatchSubmission.h"
#include "core/downloads/Worker.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::FakeUserPrompt;
using test::waitUntil;

// Translated once, before any test runs, so it holds the text from before a language file is
// loaded. A test that loads one has to put the global translator back, or later comparisons with
// this constant would fail.
const std::string kUnrecognisedCaption = translate("error");

// Keeps the order in which the boxes were shown, so comparing the result with a vector checks
// number and captions together.
std::vector<std::string> captions(const FakeUserPrompt& prompt) {
    std::vector<std::string> result;
    for (const auto& shown : prompt.messageBoxes()) {
        result.push_back(shown.caption);
    }
    return result;
}

// A worker before a real engine: a broken .torrent file is refused by the
// engine, every text that is no link is not recognised, so the message boxes
// and the failure notices show what ran in which order.
class WorkerQueueTest : public ::testing::Test {
protected:
    // The worker is not started here. Each test chooses whether its requests are pushed before or
    // after the thread begins to run. A failed assertion in SetUp keeps the test body from
    // running.
    void SetUp() override {
        test::writeFile(m_refused, "not bencoded");
        ASSERT_TRUE(m_engine.start());
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    }

    // Downloads the engine knows, in any state.
    int engineDownloads() {
        // The engine reports its counters as decimal strings, hence the default "0" and the stoi
        // below.
        const nlohmann::json stats = m_rpc.getGlobalStat();
        int count = 0;
        // The links in these tests point to port 1 of the local host, where a download soon fails
        // and moves on to the stopped ones. Adding the three counters gives the same number at
        // whatever moment it is read.
        for (const char* member : {"numActive", "numWaiting", "numStoppedTotal"}) {
            count += std::stoi(stats.value(member, "0"));
        }
        return count;
    }

    // Picks the failures out of all notifications, in the order shown, because "queued" notices
    // arrive through the same prompt.
    std::vector<test::FakeUserPrompt::Shown> failureNotices() const {
        std::vector<test::FakeUserPrompt::Shown> notices;
        for (const auto& shown : m_prompt.notifications()) {
            if (shown.kind == NoticeKind::Failed) {
                notices.push_back(shown);
            }
        }
        return notices;
    }

    // The order of the members matters: the sandbox comes first because the engine, the refused
    // file and the worker take their paths from it, and the worker comes last, so it is destroyed
    // before the objects it was given.
    test::Sandbox m_sandbox;
    // With save-session set the engine has a session file to write, which the test of the save
    // after an add reads.
    test::TestEngine m_engine{m_sandbox.path("engine"),
                              {{"save-session", m_sandbox.path("engine.session")}}};
    const std::string m_refused = m_sandbox.path("broken.torrent");
    RpcClient m_rpc;
    FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    // The worker is built before SetUp has initialised m_rpc, so it must not be started until
    // SetUp is through.
    Worker m_worker{m_rpc,           m_prompt,
                    m_notifications, m_sandbox.path("aria2.conf"),
                    false,           Worker::Timing{1000ms, 10000ms, 100ms}};
};

TEST_F(WorkerQueueTest, RunsRequestsInPushOrderAndStopsAtExit) {
    // Pushed before the thread starts: they wait in the queue.
    for (const std::string& target :
         {std::string("one"), m_refused, m_refused, std::string("two"), m_refused}) {
        // Of these five, "one" and "two" lead to message boxes and the three broken files to
        // failure notices.
        m_worker.pushRequest({TaskKind::Add, target});
    }
    m_worker.start();
    m_worker.pushRequest({TaskKind::Add, "three"});
    // Exit takes its place in the queue like any other request: "three" stands before it and is
    // still handled, "after exit" stands behind it and is not.
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.pushRequest({TaskKind::Add, "after exit"});
    // Once join() returns the thread has ended, so the prompt can be examined without waiting.
    m_worker.join();

    // The three boxes belong to "one", "two" and "three". A fourth would mean that the request
    // behind Exit had run.
    EXPECT_EQ(captions(m_prompt), std::vector<std::string>(3, kUnrecognisedCaption));
    EXPECT_EQ(m_prompt.messageBoxes().front().text, translate("cannot_recognise_download"));
    // A refusal is a failure notice with the engine's own words, not a box.
    const auto notices = failureNotices();
    ASSERT_EQ(notices.size(), 3u);
    for (const auto& notice : notices) {
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // notice begins with this text.
        EXPECT_EQ(notice.text.rfind(translate("download_error") + "\n", 0), 0u) << notice.text;
        // The 1 stands for the line break; a longer text has something after it.
        EXPECT_GT(notice.text.size(), translate("download_error").size() + 1) << "the reason";
    }
}

TEST_F(WorkerQueueTest, RequestOfAnUnexpectedKindHasNoEffect) {
    m_worker.start();
    // Handled as an add, this text would bring up a second message box.
    m_worker.pushRequest({static_cast<TaskKind>(2), "not a link"});
    // This one is a proper link, so handling it as an add would show in the engine's count instead
    // of in a box.
    m_worker.pushRequest({static_cast<TaskKind>(1), "http://127.0.0.1:1/file"});
    // An ordinary request after the odd ones proves that the worker carried on; its box is the
    // single one expected below.
    m_worker.pushRequest({TaskKind::Add, "not a link either"});
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.join();
    EXPECT_EQ(captions(m_prompt), std::vector<std::string>{kUnrecognisedCaption});
    EXPECT_EQ(engineDownloads(), 0);
}

TEST_F(WorkerQueueTest, TextsThatCannotBeSentAreNotRecognised) {
    // The link's fixed part has 19 characters, so with 20,461 more it is 20,480 bytes long and
    // needs 20,481 with the zero, one more than fits.
    const std::vector<std::string> targets = {
        "",
        "    ",
        "thunder://",                                     // decodes to nothing
        "thunder://QQ==",                                 // one character
        "http://127.0.0.1:1/" + std::string(20461, 'a'),  // does not fit with its zero
    };
    for (const auto& target : targets) {
        m_worker.pushRequest({TaskKind::Add, target});
    }
    // Fits exactly (20,479 bytes and the zero): sent.
    m_worker.pushRequest({TaskKind::Add, "  http://127.0.0.1:1/" + std::string(20460, 'a') + "  "});
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.start();
    m_worker.join();
    // One box for each refused text and none for the link that just fits, which shows up in the
    // engine's count instead.
    EXPECT_EQ(captions(m_prompt), std::vector<std::string>(targets.size(), kUnrecognisedCaption));
    EXPECT_EQ(engineDownloads(), 1);
}

TEST_F(WorkerQueueTest, LinksWaitWhileTheEngineIsOfflineAndArriveOnceItIsBack) {
    // Set before start(), so that the thread never sees the engine as online too early.
    m_worker.setEngineOnline(false);
    m_worker.start();
    m_worker.pushRequest({TaskKind::Add, "http://127.0.0.1:1/first"});
    // The third member marks the request as handed over. Only such a request is announced as
    // queued, which is why one notice is expected further down for two links.
    m_worker.pushRequest({TaskKind::Add, "http://127.0.0.1:1/handed-over", true});
    // There is no event to wait for when nothing should happen, so the test gives the worker a
    // fixed time in which it could go wrong.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(engineDownloads(), 0) << "nothing is sent to an engine that is not ours yet";
    EXPECT_TRUE(m_prompt.notifications().empty());

    m_worker.setEngineOnline(true);
    // Both links must arrive without being pushed again: they stayed with the worker while it was
    // offline.
    EXPECT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 3s));
    // "Queued" is said once the engine took it, in the words for a link.
    EXPECT_FALSE(
        m_prompt.waitForNotification(translate("get_link_download_task"), 3s).text.empty());
    // The first link was pushed without the mark, so it reaches the engine without a word.
    EXPECT_EQ(m_prompt.notifications().size(), 1u);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

// Each kind handed over is queued in its own words; a metalink file goes to
// the engine as one, which adds every file it names.
TEST_F(WorkerQueueTest, HandedOverFilesAreSaidQueuedInTheirOwnWords) {
    // The space and the characters outside ASCII check that such a path can be opened.
    const std::string metalink = m_sandbox.path("下载 list.metalink");
    test::writeFile(metalink,
                    "<?xml version=\"1.0\"?>\n<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">"
                    "<file name=\"a.bin\"><url>http://127.0.0.1:1/a.bin</url></file>"
                    "<file name=\"b.bin\"><url>http://127.0.0.1:1/b.bin</url></file>"
                    "</metalink>\n");
    m_worker.start();
    m_worker.pushRequest({TaskKind::Add, metalink, true});
    EXPECT_FALSE(
        m_prompt.waitForNotification(translate("get_metalink_download_task"), 3s).text.empty());
    // One request gives two downloads, one for each file element in the metalink.
    EXPECT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 3s));

    // The file does not exist, so the notice carries the application's own reason, which can be
    // compared in full, unlike the engine's wording for a broken torrent.
    m_worker.pushRequest({TaskKind::Add, m_sandbox.path("missing.metalink"), true});
    const auto refused = m_prompt.waitForNotification(
        translate("download_error") + "\n" + translate("metalink_unreadable"), 3s);
    EXPECT_EQ(refused.kind, NoticeKind::Failed);
    // Even the failure is told as a notice; a handed-over file brings up no box.
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(WorkerQueueTest, SessionIsSavedRightAfterAnAdd) {
    m_worker.start();
    // The link fails at once on port 1, but the engine also saves failed downloads in its session,
    // so the name can be found there.
    m_worker.pushRequest({TaskKind::Add, "http://127.0.0.1:1/kept-after-a-crash"});
    // The engine's own save comes only every 60 s; the worker asks at once.
    EXPECT_TRUE(waitUntil(
        [&] {
            return test::readFile(m_sandbox.path("engine.session")).find("kept-after-a-crash") !=
                   std::string::npos;
        },
        3s));
}

// The options of every download the engine holds, by its first URI.
std::map<std::string, nlohmann::json> optionsByLink(RpcClient& rpc) {
    // Limits the answer to the two fields used below. The three calls cover the active, waiting
    // and stopped downloads; of the last two at most 1000 each are fetched.
    const nlohmann::json keys = {"gid", "files"};
    const nlohmann::json lists = rpc.multicall(nlohmann::json::array({
        {{"methodName", "aria2.tellActive"}, {"params", nlohmann::json::array({keys})}},
        {{"methodName", "aria2.tellWaiting"}, {"params", {0, 1000, keys}}},
        {{"methodName", "aria2.tellStopped"}, {"params", {0, 1000, keys}}},
    }));
    std::map<std::string, nlohmann::json> options;
    for (const auto& list : lists) {
        // A multicall wraps the result of each successful call in an array of one element, so the
        // list itself is at index 0.
        for (const auto& download : list[0]) {
            // A magnet link or torrent may have no URI here. All such downloads share the empty
            // key, and the last one read replaces the others, so look up only plain links in the
            // result.
            const auto& uris = download["files"][0]["uris"];
            const std::string uri = uris.empty() ? std::string() : uris[0].value("uri", "");
            // The lists do not contain the options, so one more call is made for each download, by
            // its gid.
            const nlohmann::json got = rpc.multicall(nlohmann::json::array(
                {{{"methodName", "aria2.getOption"}, {"params", {download["gid"]}}}}));
            options[uri] = got[0][0];
        }
    }
    return options;
}

// A batch with options: links the engine has are skipped and counted, the rest
// arrive with the options, and one notice tells it all.
TEST_F(WorkerQueueTest, BatchSkipsWhatTheEngineHasAndAddsTheRestWithItsOptions) {
    // The summary is compared with English words below, so the English texts have to be loaded
    // first.
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
    const std::string hash = "0123456789abcdef0123456789abcdef01234567";
    // These two go straight to the engine, past the worker, so that they are already there when
    // the batch is checked against it.
    ASSERT_EQ(m_rpc.addUri("http://127.0.0.1:1/already").status, AddStatus::Added);
    ASSERT_EQ(m_rpc.addUri("magnet:?xt=urn:btih:" + hash).status, AddStatus::Added);

    DownloadOptions options;
    // A folder name with a space and characters outside ASCII has to come back from the engine
    // unchanged.
    options.folder = m_sandbox.path("chosen 文件夹");
    options.referer = "http://127.0.0.1/page.html";
    options.userAgent = "Vexel batch agent/1.0";
    options.cookie = "session=abc";
    options.connectionsPerServer = 3;
    std::string pasted;
    // Eight lines, and each is counted once: "one" and the other torrent are added (2), "not a
    // link" is invalid (1), the second "one" is a repeat (1), "already" and the two other
    // spellings of the known hash are there (3), and the broken file is refused (1). 2 + 1 + 1 + 3
    // + 1 = 8.
    for (const std::string& line : {
             std::string("http://127.0.0.1:1/one"),
             std::string("http://127.0.0.1:1/one"),
             std::string("not a link"),
             std::string("http://127.0.0.1:1/already"),
             // another torrent, and the one the engine has under other words
             "magnet:?xt=urn:btih:" + hash.substr(0, 20) + std::string(20, 'F'),
             "magnet:?dn=other&xt=urn:btih:" + hash + "&tr=http://127.0.0.1:1/announce",
             // the same in base32
             std::string("magnet:?xt=urn:btih:AERUKZ4JVPG66AJDIVTYTK6N54ASGRLH&dn=b32"),
             m_refused,
         }) {
        pasted += line + "\n";
    }
    m_worker.start();
    m_worker.pushRequest(batchRequest(LinkBatch::parse(pasted), options));
    EXPECT_TRUE(waitUntil([&] { return !m_prompt.notifications().empty(); }, 5s));
    // The wait above ends with the first notice; the exact count makes sure that the lines were
    // not announced one by one.
    ASSERT_EQ(m_prompt.notifications().size(), 1u);
    const auto told = m_prompt.notifications().front();
    // A single refusal makes the whole notice a failure, although two links were added.
    EXPECT_EQ(told.kind, NoticeKind::Failed);
    // Only the beginning is compared: the counts and the line break. What follows the break is
    // left open.
    EXPECT_EQ(told.text.rfind("2 added · 1 invalid line · 1 repeated in the list · 3 already "
                              "there · 1 refused by the engine\n",
                              0),
              0u)
        << told.text;
    EXPECT_TRUE(m_prompt.messageBoxes().empty()) << "a batch shows no box per line";

    // One link with a file name of its own.
    DownloadOptions named = options;
    named.fileName = "renamed.bin";
    m_worker.pushRequest(batchRequest(LinkBatch::parse("http://127.0.0.1:1/two"), named));
    EXPECT_FALSE(m_prompt.waitForNotification("1 added", 5s).text.empty());

    // Not const, because operator[] is used on it. A link that did not arrive gives a null entry,
    // and value() on null throws, which fails the test.
    std::map<std::string, nlohmann::json> got = optionsByLink(m_rpc);
    for (const char* link : {"http://127.0.0.1:1/one", "http://127.0.0.1:1/two"}) {
        const nlohmann::json& option = got[link];
        EXPECT_EQ(option.value("dir", ""), options.folder) << link;
        EXPECT_EQ(option.value("referer", ""), options.referer) << link;
        EXPECT_EQ(option.value("user-agent", ""), options.userAgent) << link;
        // The cookie travels as a header line, and the engine gives its list of headers back with
        // a line break after each.
        EXPECT_EQ(option.value("header", ""), "Cookie: session=abc\n") << link;
        // Set as the number 3, the option comes back as text.
        EXPECT_EQ(option.value("max-connection-per-server", ""), "3") << link;
    }
    // No name was set for the first batch, so none may appear here; the name belongs to the second
    // batch alone.
    EXPECT_EQ(got["http://127.0.0.1:1/one"].value("out", ""), "");
    EXPECT_EQ(got["http://127.0.0.1:1/two"].value("out", ""), "renamed.bin");
    // Skipping a link must leave the download that is already there as it was, including its
    // folder.
    EXPECT_NE(got["http://127.0.0.1:1/already"].value("dir", ""), options.folder);
    // The translator is shared by the whole process. Left in English, it would no longer agree
    // with kUnrecognisedCaption in the tests that follow.
    Translator::global() = Translator();
}

// A worker whose engine is not started yet; requests are retried quickly.
class WorkerRetryTest : public ::testing::Test {
protected:
    // Setting up the RPC client needs no running engine. The worker starts right away and finds
    // nobody at the port until a test starts the engine.
    void SetUp() override {
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
        worker.start();
    }

    test::Sandbox sandbox;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    FakeUserPrompt prompt;
    NotificationQueue notifications;
    Worker worker{rpc,           prompt,
                  notifications, sandbox.path("aria2.conf"),
                  false,         Worker::Timing{1000ms, 10000ms, 100ms}};
};

// A request that finds no engine waits and is tried again; it is never lost.
TEST_F(WorkerRetryTest, RequestThatFindsNoEngineIsTriedAgainUntilItArrives) {
    worker.pushRequest({TaskKind::Add, "http://127.0.0.1:1/late"});
    // Leaves time for the request to be tried and to fail before there is an engine.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(waitUntil(
        [&] {
            // Without an answer the result need not be an object, and value() would throw, so that
            // is checked first. The link fails at once on port 1, so a stopped count other than
            // "0" shows that it arrived.
            const nlohmann::json stats = rpc.getGlobalStat();
            return stats.is_object() && stats.value("numStoppedTotal", "0") != "0";
        },
        3s));
    EXPECT_TRUE(prompt.messageBoxes().empty());
    // The request was not marked as handed over, so its success is silent, and the failed tries
    // before it must be silent as well.
    EXPECT_TRUE(prompt.notifications().empty());
}

TEST_F(WorkerRetryTest, BatchThatFindsNoEngineArrivesWholeWithOneNotice) {
    // Two links with an invalid line between them. The invalid line is known before the engine
    // answers, yet it may be told only together with the two links.
    worker.pushRequest(
        batchRequest(LinkBatch::parse("http://127.0.0.1:1/a\nwords\nhttp://127.0.0.1:1/b"), {}));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(prompt.notifications().empty()) << "no notice while nothing was tried";
    ASSERT_TRUE(engine.start());
    // The expected text is made by the same function from the expected counts, so it holds in
    // whatever language is loaded.
    const std::string told = batchSummary({.invalid = 1, .added = 2});
    EXPECT_EQ(prompt.waitForNotification(told, 3s).text, told);
    // A second notice would mean that the batch had been split or reported once per try.
    EXPECT_EQ(prompt.notifications().size(), 1u);
}

// The periodic work with a stand-in poll that counts its calls.
TEST(WorkerIdleTest, PollStopsWhileIdleAndStartsAgainWithinOneTick) {
    test::Sandbox sandbox;
    RpcClient rpc;
    // Nothing listens on this port, so the worker runs without an engine and the calls of the poll
    // are all that is measured.
    ASSERT_TRUE(rpc.initial("secret", test::freeTcpPort()));
    FakeUserPrompt prompt;
    NotificationQueue notifications;
    Worker worker{rpc,           prompt,
                  notifications, sandbox.path("aria2.conf"),
                  false,         Worker::Timing{100ms, 100ms, 100ms}};
    // Both are atomic because the poll runs on the worker's thread while the test reads and
    // changes them from its own.
    std::atomic<int> polls{0};
    std::atomic<bool> busy{false};
    // The return value tells the worker whether there is work: after false it sleeps until it is
    // woken, after true it polls again at the next tick.
    worker.setStatusPoll([&] {
        ++polls;
        return busy.load();
    });
    worker.start();
    // Six ticks of 100 ms: a worker that did not go to sleep would have polled about six times by
    // now.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(polls, 1) << "one poll found nothing to do, and the worker slept";

    worker.wake();
    // One tick, and 150 ms more for a slow machine.
    EXPECT_TRUE(waitUntil([&] { return polls == 2; }, 100ms + 150ms));
    // A pushed request wakes it too (here a text that is no link).
    worker.pushRequest({TaskKind::Add, "not a link"});
    EXPECT_TRUE(waitUntil([&] { return polls == 3; }, 100ms + 150ms));

    // While there is work the poll goes on once a tick.
    busy = true;
    worker.wake();
    std::this_thread::sleep_for(1000ms);
    // The three polls from before, and at least seven of the ten or so that fit into 1000 ms; the
    // rest is allowance for late ticks.
    EXPECT_GE(polls, 3 + 7);
    busy = false;
    // The worker learns that the work is over only from its next poll, so that one is let through
    // before the count is taken.
    std::this_thread::sleep_for(300ms);
    const int settled = polls;
    // Five ticks without a further poll show that the worker is asleep again.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(polls, settled);
}

// Option write-back against a real engine, with short intervals.
class WorkerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort())); }

    // Most tests here begin without this file, so its existence alone proves a write.
    bool confWritten() const { return std::filesystem::exists(m_confPath); }

    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    // The worker writes into a file of its own, so its writes can be seen.
    const std::string m_confPath = m_sandbox.path("written.conf");
    RpcClient m_rpc;
    FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    // The second interval, 200 ms, is short so that the options are compared several times within
    // a test.
    Worker m_worker{m_rpc,      m_prompt, m_notifications,
                    m_confPath, false,    Worker::Timing{1000ms, 200ms}};
};

TEST_F(WorkerOptionsTest, WritesOnlyWhenTheEngineOptionsChanged) {
    ASSERT_TRUE(m_engine.start());
    m_worker.start();
    // The engine was up before the worker started, so its first answer serves as the state to
    // compare with and is not written.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(confWritten()) << "unchanged options were written";

    ASSERT_TRUE(m_rpc.changeGlobalOption("max-overall-download-limit", "123K"));
    ASSERT_TRUE(waitUntil([&] { return confWritten(); }, 5s));
    // The engine reports the limit in bytes: 123K is 123 * 1024 = 125952. Including the line
    // ending keeps a longer number from matching.
    EXPECT_NE(test::readFile(m_confPath).find("max-overall-download-limit=125952\r\n"),
              std::string::npos);

    // The comparison is with the options last seen, not with the file, so a deleted file alone is
    // no reason to write.
    std::filesystem::remove(m_confPath);
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(confWritten()) << "written again without a change";
}

TEST_F(WorkerOptionsTest, FirstAnswerAfterTheEngineCameUpCountsAsAChange) {
    m_worker.start();
    // Time for checks that get no answer. They make the difference to the test above, where the
    // first answer was not written.
    std::this_thread::sleep_for(800ms);
    EXPECT_FALSE(confWritten());
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(waitUntil([&] { return confWritten(); }, 5s));
    // The port is an option the test did not change, so finding it shows that the engine's current
    // options were written.
    EXPECT_NE(
        test::readFile(m_confPath).find("rpc-listen-port=" + std::to_string(m_engine.rpcPort())),
        std::string::npos);
}

TEST_F(WorkerOptionsTest, SaveKeepsReverseSolidusAndDropsQuotationMarks) {
    ASSERT_TRUE(m_engine.start());
    // The file has plain line feeds and an option that the engine does not report; the save has to
    // keep that option and end its line with CR LF.
    test::writeFile(m_confPath, "# comment\nfoo=bar\n");
    // Without the C++ escapes the value is C:\Down\"x"y. The save keeps both reverse solidi and
    // drops both quotation marks, which gives C:\Down\xy.
    ASSERT_TRUE(m_rpc.changeGlobalOption("dir", "C:\\Down\\\"x\"y"));

    // The worker's thread is not running here: the save is done directly, on the thread of the
    // caller.
    EXPECT_TRUE(m_worker.saveEngineOptions());
    const std::string written = test::readFile(m_confPath);
    // The line feed in front ties the match to the start of a line, so a name that merely ends in
    // "dir" does not count.
    EXPECT_NE(written.find("\ndir=C:\\Down\\xy\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("foo=bar\r\n"), std::string::npos);
}

TEST_F(WorkerOptionsTest, SaveWritesNothingWithoutAnEngine) {
    // With no answer from the engine there is nothing to save, and the file must not even be
    // created.
    EXPECT_FALSE(m_worker.saveEngineOptions());
    EXPECT_FALSE(confWritten());
}

}  // namespace
}  // namespace vexel
