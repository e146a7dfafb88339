// SPDX-License-Identifier: MIT
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/BatchSubmission.h"
#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LinkRequest.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::addLink;
using test::FakeUserPrompt;
using test::waitUntil;

// Downloads the engine knows, in any state.
int engineDownloads(RpcClient& rpc) {
    const nlohmann::json stats = rpc.getGlobalStat();
    int count = 0;
    for (const char* member : {"numActive", "numWaiting", "numStoppedTotal"}) {
        count += std::stoi(stats.value(member, "0"));
    }
    return count;
}

// A runner before a real engine: a broken .torrent file is refused by the
// engine, and a handed-over link is said queued once it took it, so the
// notices show what ran in which order.
class RequestRunnerQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFile(m_refused, "not bencoded");
        ASSERT_TRUE(m_engine.start());
        ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    }

    int engineDownloads() { return vexel::engineDownloads(m_rpc); }

    std::vector<test::FakeUserPrompt::Shown> failureNotices() const {
        std::vector<test::FakeUserPrompt::Shown> notices;
        for (const auto& shown : m_prompt.notifications()) {
            if (shown.kind == NoticeKind::Failed) {
                notices.push_back(shown);
            }
        }
        return notices;
    }

    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.path("engine"),
                              {{"save-session", m_sandbox.path("engine.session")}}};
    const std::string m_refused = m_sandbox.path("broken.torrent");
    RpcClient m_rpc;
    FakeUserPrompt m_prompt;
    RequestRunner m_runner{m_rpc, m_prompt, RequestRunner::Timing{100ms}};
};

TEST_F(RequestRunnerQueueTest, RunsRequestsInPushOrderAndStopsAtExit) {
    const std::string queued = translate("get_link_download_task");
    // Pushed before the thread starts: they wait in the queue.
    m_runner.pushRequest(addLink(m_refused));
    m_runner.pushRequest(addLink("http://127.0.0.1:1/one", true));
    m_runner.pushRequest(addLink(m_refused));
    m_runner.start();
    m_runner.pushRequest(addLink("http://127.0.0.1:1/two", true));
    m_runner.pushRequest(Exit{});
    m_runner.pushRequest(addLink("http://127.0.0.1:1/after-exit", true));
    m_runner.join();

    const auto shown = m_prompt.notifications();
    ASSERT_EQ(shown.size(), 4u);
    const std::optional<NoticeKind> failed = NoticeKind::Failed;
    // A refusal is a failure notice with the engine's own words, not a box.
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_EQ(shown[i].kind, failed) << i;
        EXPECT_EQ(shown[i].text.rfind(translate("download_error") + "\n", 0), 0u) << shown[i].text;
        EXPECT_GT(shown[i].text.size(), translate("download_error").size() + 1) << "the reason";
    }
    EXPECT_EQ(shown[1].text, queued);
    EXPECT_EQ(shown[3].text, queued);
    EXPECT_EQ(engineDownloads(), 2);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(RequestRunnerQueueTest, ChoiceForADownloadTheEngineDoesNotKnowIsNotTriedAgain) {
    m_runner.start();
    m_runner.pushRequest(ChooseFiles{"0123456789abcdef", {1, 2}});
    m_runner.pushRequest(ChooseFiles{"0123456789abcdef", {}});
    // The longest link the engine takes, spaces around it trimmed.
    m_runner.pushRequest(addLink("  http://127.0.0.1:1/" + std::string(20460, 'a') + "  "));
    m_runner.pushRequest(Exit{});
    m_runner.join();
    EXPECT_EQ(engineDownloads(), 1);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
    EXPECT_TRUE(m_prompt.notifications().empty());
}

TEST_F(RequestRunnerQueueTest, LinksWaitWhileTheEngineIsOfflineAndArriveOnceItIsBack) {
    m_runner.setEngineOnline(false);
    m_runner.start();
    m_runner.pushRequest(addLink("http://127.0.0.1:1/first"));
    m_runner.pushRequest(addLink("http://127.0.0.1:1/handed-over", true));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(engineDownloads(), 0) << "nothing is sent to an engine that is not ours yet";
    EXPECT_TRUE(m_prompt.notifications().empty());

    m_runner.setEngineOnline(true);
    EXPECT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 3s));
    // "Queued" is said once the engine took it, in the words for a link.
    EXPECT_FALSE(
        m_prompt.waitForNotification(translate("get_link_download_task"), 3s).text.empty());
    EXPECT_EQ(m_prompt.notifications().size(), 1u);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

// Each kind handed over is queued in its own words; a metalink file goes to
// the engine as one, which adds every file it names.
TEST_F(RequestRunnerQueueTest, HandedOverFilesAreSaidQueuedInTheirOwnWords) {
    const std::string metalink = m_sandbox.path("下载 list.metalink");
    test::writeFile(metalink,
                    "<?xml version=\"1.0\"?>\n<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">"
                    "<file name=\"a.bin\"><url>http://127.0.0.1:1/a.bin</url></file>"
                    "<file name=\"b.bin\"><url>http://127.0.0.1:1/b.bin</url></file>"
                    "</metalink>\n");
    m_runner.start();
    m_runner.pushRequest(addLink(metalink, true));
    EXPECT_FALSE(
        m_prompt.waitForNotification(translate("get_metalink_download_task"), 3s).text.empty());
    EXPECT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 3s));

    m_runner.pushRequest(addLink(m_sandbox.path("missing.metalink"), true));
    const auto refused = m_prompt.waitForNotification(
        translate("download_error") + "\n" + translate("metalink_unreadable"), 3s);
    EXPECT_EQ(refused.kind, NoticeKind::Failed);
    EXPECT_TRUE(m_prompt.messageBoxes().empty());
}

TEST_F(RequestRunnerQueueTest, SessionIsSavedRightAfterAnAdd) {
    m_runner.start();
    m_runner.pushRequest(addLink("http://127.0.0.1:1/kept-after-a-crash"));
    // The engine's own save comes only every 60 s; the runner asks at once.
    EXPECT_TRUE(waitUntil(
        [&] {
            return test::readFile(m_sandbox.path("engine.session")).find("kept-after-a-crash") !=
                   std::string::npos;
        },
        3s));
}

// Paused downloads in the engine's waiting queue.
int pausedDownloads(RpcClient& rpc) {
    const nlohmann::json lists = rpc.multicall(nlohmann::json::array(
        {{{"methodName", "aria2.tellWaiting"}, {"params", {0, 1000, {"status"}}}}}));
    int count = 0;
    for (const auto& download : lists[0][0]) {
        count += download.value("status", "") == "paused" ? 1 : 0;
    }
    return count;
}

// While a schedule holds the queue, links go in paused; once it lets go,
// they go in as usual.
TEST_F(RequestRunnerQueueTest, LinksGoInPausedWhileTheHoldQuerySaysSo) {
    std::atomic<bool> held{true};
    m_runner.setHoldQuery([&] { return held.load(); });
    m_runner.start();
    m_runner.pushRequest(addLink("http://127.0.0.1:1/held"));
    ASSERT_TRUE(waitUntil([&] { return engineDownloads() == 1; }, 5s));
    EXPECT_EQ(pausedDownloads(m_rpc), 1);
    held = false;
    m_runner.pushRequest(addLink("http://127.0.0.1:1/free"));
    ASSERT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 5s));
    EXPECT_EQ(pausedDownloads(m_rpc), 1);
}

TEST_F(RequestRunnerQueueTest, ABatchWithAStartTimeGoesInPausedAndIsHandedToThePlanner) {
    std::mutex lock;
    std::map<std::string, std::time_t> planned;
    m_runner.setStartPlanner([&](const std::string& gid, std::time_t when) {
        const std::lock_guard hold(lock);
        planned[gid] = when;
    });
    m_runner.start();
    DownloadOptions later;
    later.startAt = 1800000000;
    m_runner.pushRequest(batchRequest(
        LinkBatch::parse("http://127.0.0.1:1/first\nhttp://127.0.0.1:1/second"), later));
    ASSERT_TRUE(waitUntil([&] { return engineDownloads() == 2; }, 5s));
    EXPECT_EQ(pausedDownloads(m_rpc), 2);
    // Without a time the next one is the engine's at once.
    m_runner.pushRequest(batchRequest(LinkBatch::parse("http://127.0.0.1:1/now"), {}));
    ASSERT_TRUE(waitUntil([&] { return engineDownloads() == 3; }, 5s));
    EXPECT_EQ(pausedDownloads(m_rpc), 2);
    const std::lock_guard hold(lock);
    ASSERT_EQ(planned.size(), 2u);
    for (const auto& [gid, when] : planned) {
        EXPECT_EQ(m_rpc.tellStatus(gid, {"status"}).value("status", ""), "paused") << gid;
        EXPECT_EQ(when, 1800000000);
    }
}

// The options of every download the engine holds, and its gid, by its first URI.
std::map<std::string, nlohmann::json> optionsByLink(RpcClient& rpc) {
    const nlohmann::json keys = {"gid", "files"};
    const nlohmann::json lists = rpc.multicall(nlohmann::json::array({
        {{"methodName", "aria2.tellActive"}, {"params", nlohmann::json::array({keys})}},
        {{"methodName", "aria2.tellWaiting"}, {"params", {0, 1000, keys}}},
        {{"methodName", "aria2.tellStopped"}, {"params", {0, 1000, keys}}},
    }));
    std::map<std::string, nlohmann::json> options;
    for (const auto& list : lists) {
        for (const auto& download : list[0]) {
            const auto& uris = download["files"][0]["uris"];
            const std::string uri = uris.empty() ? std::string() : uris[0].value("uri", "");
            const nlohmann::json got = rpc.multicall(nlohmann::json::array(
                {{{"methodName", "aria2.getOption"}, {"params", {download["gid"]}}}}));
            options[uri] = got[0][0];
            options[uri]["gid"] = download["gid"];
        }
    }
    return options;
}

// Each link of a batch gets its own category, kept under its gid; one the
// user picked holds for all of them and, settled, sends them to its folder.
TEST_F(RequestRunnerQueueTest, EachLinkOfABatchIsKeptUnderItsCategory) {
    DownloadHistory history;
    ASSERT_TRUE(history.open(m_sandbox.path("history.sqlite")));
    CategorySorter sorter(history);
    const std::string downloads = m_sandbox.path("downloads");
    sorter.setCategories(CategoryList::builtIns(),
                         CategoryFolders(downloads, true, m_sandbox.path("home")));
    m_runner.setCategorySorter(&sorter);
    m_runner.start();
    m_runner.pushRequest(batchRequest(
        LinkBatch::parse("http://127.0.0.1:1/clip.mp4\nhttp://127.0.0.1:1/pack.zip"), {}));
    AddBatch picked =
        batchRequest(LinkBatch::parse("http://127.0.0.1:1/notes\nhttp://127.0.0.1:1/more"), {});
    picked.category = "archives";
    m_runner.pushRequest(picked);
    ASSERT_TRUE(waitUntil([&] { return engineDownloads() == 4; }, 5s));

    const auto options = optionsByLink(m_rpc);
    const std::pair<const char*, DownloadHistory::CategoryChoice> expected[] = {
        {"http://127.0.0.1:1/clip.mp4", {"video", false}},
        {"http://127.0.0.1:1/pack.zip", {"archives", false}},
        {"http://127.0.0.1:1/notes", {"archives", true}},
        {"http://127.0.0.1:1/more", {"archives", true}},
    };
    for (const auto& [link, category] : expected) {
        ASSERT_TRUE(options.contains(link)) << link;
        const nlohmann::json& shown = options.at(link);
        EXPECT_EQ(history.category(shown.value("gid", "")), category) << link;
        // Settled, it goes to its folder at once; else where the engine saves.
        EXPECT_EQ(shown.value("dir", "") == downloads + "/Archives", category.settled) << link;
    }
}

// A batch with options: links the engine has are skipped and counted, the rest
// arrive with the options, and one notice tells it all.
TEST_F(RequestRunnerQueueTest, BatchSkipsWhatTheEngineHasAndAddsTheRestWithItsOptions) {
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
    const std::string hash = "0123456789abcdef0123456789abcdef01234567";
    ASSERT_EQ(m_rpc.addUri("http://127.0.0.1:1/already").status, AddStatus::Added);
    ASSERT_EQ(m_rpc.addUri("magnet:?xt=urn:btih:" + hash).status, AddStatus::Added);

    DownloadOptions options;
    options.folder = m_sandbox.path("chosen 文件夹");
    options.referer = "http://127.0.0.1/page.html";
    options.userAgent = "Vexel batch agent/1.0";
    options.cookie = "session=abc";
    options.connectionsPerServer = 3;
    std::string pasted;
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
    m_runner.start();
    m_runner.pushRequest(batchRequest(LinkBatch::parse(pasted), options));
    EXPECT_TRUE(waitUntil([&] { return !m_prompt.notifications().empty(); }, 5s));
    ASSERT_EQ(m_prompt.notifications().size(), 1u);
    const auto told = m_prompt.notifications().front();
    EXPECT_EQ(told.kind, NoticeKind::Failed);
    EXPECT_EQ(told.text.rfind("2 added · 1 invalid line · 1 repeated in the list · 3 already "
                              "there · 1 refused by the engine\n",
                              0),
              0u)
        << told.text;
    EXPECT_TRUE(m_prompt.messageBoxes().empty()) << "a batch shows no box per line";

    // One link with a file name of its own.
    DownloadOptions named = options;
    named.fileName = "renamed.bin";
    m_runner.pushRequest(batchRequest(LinkBatch::parse("http://127.0.0.1:1/two"), named));
    EXPECT_FALSE(m_prompt.waitForNotification("1 added", 5s).text.empty());

    std::map<std::string, nlohmann::json> got = optionsByLink(m_rpc);
    for (const char* link : {"http://127.0.0.1:1/one", "http://127.0.0.1:1/two"}) {
        const nlohmann::json& option = got[link];
        EXPECT_EQ(option.value("dir", ""), options.folder) << link;
        EXPECT_EQ(option.value("referer", ""), options.referer) << link;
        EXPECT_EQ(option.value("user-agent", ""), options.userAgent) << link;
        EXPECT_EQ(option.value("header", ""), "Cookie: session=abc\n") << link;
        EXPECT_EQ(option.value("max-connection-per-server", ""), "3") << link;
    }
    EXPECT_EQ(got["http://127.0.0.1:1/one"].value("out", ""), "");
    EXPECT_EQ(got["http://127.0.0.1:1/two"].value("out", ""), "renamed.bin");
    EXPECT_NE(got["http://127.0.0.1:1/already"].value("dir", ""), options.folder);
    Translator::global() = Translator();
}

// A runner whose engine is not started yet; requests are retried quickly.
class RequestRunnerRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
        runner.start();
    }

    test::Sandbox sandbox;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    FakeUserPrompt prompt;
    RequestRunner runner{rpc, prompt, RequestRunner::Timing{100ms}};
};

// A request that finds no engine waits and is tried again; it is never lost.
TEST_F(RequestRunnerRetryTest, RequestThatFindsNoEngineIsTriedAgainUntilItArrives) {
    runner.pushRequest(addLink("http://127.0.0.1:1/late"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(waitUntil(
        [&] {
            const nlohmann::json stats = rpc.getGlobalStat();
            return stats.is_object() && stats.value("numStoppedTotal", "0") != "0";
        },
        3s));
    EXPECT_TRUE(prompt.messageBoxes().empty());
    EXPECT_TRUE(prompt.notifications().empty());
}

TEST_F(RequestRunnerRetryTest, BatchThatFindsNoEngineArrivesWholeWithOneNotice) {
    runner.pushRequest(
        batchRequest(LinkBatch::parse("http://127.0.0.1:1/a\nwords\nhttp://127.0.0.1:1/b"), {}));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(prompt.notifications().empty()) << "no notice while nothing was tried";
    ASSERT_TRUE(engine.start());
    const std::string told = batchSummary({.invalid = 1, .added = 2});
    EXPECT_EQ(prompt.waitForNotification(told, 3s).text, told);
    EXPECT_EQ(prompt.notifications().size(), 1u);
}

// The ticks on the runner's thread against a real engine, with a stand-in
// poll that counts its calls and says the engine is busy while `busy` is set.
class TickerIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
    }

    void startWith(Ticker& ticker, RequestRunner& runner, bool online) {
        runner.setTicker(&ticker);
        ticker.setStatusPoll([this] {
            ++polls;
            return busy.load();
        });
        runner.setEngineOnline(online);
        runner.start();
    }

    test::Sandbox sandbox;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    FakeUserPrompt prompt;
    std::atomic<int> polls{0};
    std::atomic<bool> busy{false};
};

TEST_F(TickerIdleTest, PollStopsWhileIdleAndStartsAgainWithinOneTick) {
    Ticker ticker{100ms};
    RequestRunner runner{rpc, prompt, RequestRunner::Timing{100ms}};
    startWith(ticker, runner, true);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(polls, 1) << "one poll found nothing to do, and the runner slept";

    ticker.wake();
    EXPECT_TRUE(waitUntil([&] { return polls == 2; }, 100ms + 150ms));
    // A pushed request wakes it too.
    runner.pushRequest(addLink("http://127.0.0.1:1/wakes"));
    EXPECT_TRUE(waitUntil([&] { return polls == 3; }, 100ms + 150ms));

    // While there is work the poll goes on once a tick.
    busy = true;
    runner.wake();
    std::this_thread::sleep_for(1000ms);
    EXPECT_GE(polls, 3 + 7);
    busy = false;
    std::this_thread::sleep_for(300ms);
    const int settled = polls;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(polls, settled);
}

// The first speed shows as soon as the engine listens, not a tick later.
TEST_F(TickerIdleTest, TheFirstPollGoesOutWhenTheEngineComesOnline) {
    Ticker ticker{10s};
    RequestRunner runner{rpc, prompt, RequestRunner::Timing{100ms}};
    busy = true;
    startWith(ticker, runner, false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(polls, 0) << "no poll while the engine is away";
    runner.setEngineOnline(true);
    EXPECT_TRUE(waitUntil([&] { return polls == 1; }, 1s)) << "a tick is ten seconds here";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(polls, 1) << "then at the ticker's pace";
}

// The schedule itself, without a thread: jobs that report more waiting keep
// the ticks going after the engine went idle.
TEST(TickerTest, TicksOnWhileAJobHasMoreAndStopsWhenNothingWaits) {
    using Clock = Ticker::Clock;
    Ticker ticker{1000ms};
    int waiting = 2;
    std::vector<std::string> calls;
    ticker.setStatusPoll([&] {
        calls.push_back("poll");
        return false;
    });
    ticker.addJob([&] {
        calls.push_back("event");
        return --waiting > 0;
    });
    ticker.addJob([&] {
        calls.push_back("write");
        return false;
    });
    const Clock::time_point start = Clock::now();
    ticker.start(start);
    EXPECT_EQ(ticker.due(), start + 1000ms);
    ticker.run(start + 999ms);
    EXPECT_TRUE(calls.empty()) << "nothing before the tick is due";

    ticker.run(start + 1000ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"poll", "event", "write"}));
    EXPECT_EQ(ticker.due(), start + 2000ms) << "an event still waits";
    ticker.run(start + 2000ms);
    EXPECT_EQ(ticker.due(), Clock::time_point::max()) << "idle, and nothing waits";
    ticker.run(start + 5000ms);
    EXPECT_EQ(calls.size(), 6u);

    ticker.resume(start + 6000ms);
    EXPECT_EQ(ticker.due(), start + 6000ms) << "woken: due at once";
    ticker.resume(start + 6500ms);
    EXPECT_EQ(ticker.due(), start + 6000ms) << "a running ticker keeps its pace";
    ticker.dueNow(start + 6600ms);
    EXPECT_EQ(ticker.due(), start + 6600ms) << "the engine came online: due at once";
}

}  // namespace
}  // namespace vexel
