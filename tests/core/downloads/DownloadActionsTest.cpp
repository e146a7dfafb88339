// SPDX-License-Identifier: MIT
// The user's actions on downloads: what they decide without an engine (which
// ones a selection allows, what a retry adds again, which files a removal may
// delete), then the actions themselves against a real aria2c and a local web
// server.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "base/SettingsFile.h"
#include "core/downloads/CategoryList.h"
#include "core/downloads/ChosenFolders.h"
#include "core/downloads/DownloadActions.h"
#include "core/downloads/DownloadCounts.h"
#include "core/downloads/DownloadFileRemoval.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadRetry.h"
#include "core/downloads/DownloadSelection.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRequests.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Builds a row with just the fields the selection rules are tested on. An empty link stands for a
// download that cannot be added again from a link, such as a torrent opened from a file.
DownloadRow row(DownloadState state, const std::string& link = "http://h/f",
                bool fromHistory = false) {
    DownloadRow result;
    result.gid = "g";
    result.state = state;
    result.link = link;
    result.dir = "/d";
    result.filePath = "/d/f";
    result.fromHistory = fromHistory;
    return result;
}

// For a mixed selection one fitting row is enough: paused and running together allow pause, resume
// and move. Opening a file is stricter and needs exactly one finished row, so two finished ones
// turn it off while removing from the list stays allowed.
TEST(DownloadSelection, AllowsWhatTheSelectedDownloadsCanDo) {
    using S = DownloadState;
    const struct {
        const char* what;
        std::vector<DownloadRow> rows;
        bool pause, resume, removeFromList, openFile, retry, move;
    } kCases[] = {
        {"nothing selected", {}, false, false, false, false, false, false},
        {"running", {row(S::Active)}, true, false, false, false, false, false},
        {"waiting", {row(S::Waiting)}, true, false, false, false, false, true},
        {"paused", {row(S::Paused)}, false, true, false, false, false, true},
        {"finished", {row(S::Complete)}, false, false, true, true, false, false},
        {"two finished open no file",
         {row(S::Complete), row(S::Complete)},
         false,
         false,
         true,
         false,
         false,
         false},
        {"failed with a link", {row(S::Error)}, false, false, true, false, true, false},
        {"failed torrent from a file",
         {row(S::Error, "")},
         false,
         false,
         true,
         false,
         false,
         false},
        {"failed, from the history",
         {row(S::Error, "http://h/f", true)},
         false,
         false,
         true,
         false,
         true,
         false},
        {"paused and running",
         {row(S::Paused), row(S::Active)},
         true,
         true,
         false,
         false,
         false,
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const DownloadSelection can = DownloadSelection::of(c.rows);
        EXPECT_EQ(can.canPause, c.pause);
        EXPECT_EQ(can.canResume, c.resume);
        // Removal has no column in the table because it depends on no state: any selection that is
        // not empty allows it.
        EXPECT_EQ(can.canRemove, !c.rows.empty());
        EXPECT_EQ(can.canRemoveFromList, c.removeFromList);
        EXPECT_EQ(can.canOpenFile, c.openFile);
        EXPECT_EQ(can.canRetry, c.retry);
        EXPECT_EQ(can.canMove, c.move);
        // Space pauses when anything runs, else resumes.
        EXPECT_EQ(can.spacePauses(), c.pause);
    }
}

// The answer has the shape of a multicall with two calls, options first and files second. Each
// successful result sits in an array of one, so the options are at answer[0][0] and the file list
// at answer[1][0].
TEST(DownloadRetry, AddsTheFirstFilesLinksAgainWithTheOptionsItHad) {
    const json answer = json::array(
        {json::array({{{"dir", "/d"},
                       {"out", "name.iso"},
                       {"header", json::array({"Cookie: a=1"})},
                       {"referer", "http://page/"},
                       {"pause", "true"},
                       {"split", "4"}}}),
         json::array({json::array(
             {{{"index", "1"},
               {"path", "/d/name.iso"},
               {"uris", json::array({{{"uri", "http://a/x"}, {"status", "used"}},
                                     {{"uri", "http://b/x"}, {"status", "waiting"}},
                                     {{"uri", "http://a/x"}, {"status", "waiting"}}})}}})})});
    const auto plan = DownloadRetry::planOf(answer);
    ASSERT_TRUE(plan);
    // The engine lists a link once for each connection or queue slot, so the first server appears
    // here as used and again as waiting. The plan keeps one of each, in the order they were first
    // seen.
    EXPECT_EQ(plan->links, (std::vector<std::string>{"http://a/x", "http://b/x"}));
    EXPECT_EQ(plan->options.value("out", ""), "name.iso");
    EXPECT_EQ(plan->options.value("referer", ""), "http://page/");
    EXPECT_EQ(plan->options.value("split", ""), "4");
    EXPECT_EQ(plan->options["header"], json::array({"Cookie: a=1"}));
    // Added paused to choose its files first, asked again it starts.
    EXPECT_FALSE(plan->options.contains("pause"));
    // The links are the first parameter, so the call as built here has no secret token in front of
    // them.
    const json call = DownloadRetry::addCall(*plan);
    EXPECT_EQ(call["methodName"], "aria2.addUri");
    EXPECT_EQ(call["params"][0], json::array({"http://a/x", "http://b/x"}));
}

// Covers answers from which no retry can be made. Each has to give an empty plan and not throw,
// since the JSON library raises an exception when a value is read as the wrong type.
TEST(DownloadRetry, HasNoPlanWithoutALinkOrAnAnswer) {
    // A good options result, already wrapped in its array of one. The later rows pair it with a
    // bad files result, so that the files alone are the reason for having no plan.
    const json options = json::array({json::object({{"dir", "/d"}})});
    const struct {
        const char* what;
        json answer;
    } kCases[] = {
        {"no answer", nullptr},
        {"options refused",
         json::array({{{"code", 1}, {"message", "not found"}}, json::array({json::array()})})},
        {"a torrent's files have no links",
         json::array(
             {options, json::array({json::array({{{"path", "/d/a"}, {"uris", json::array()}}})})})},
        {"files refused", json::array({options, {{"code", 1}}})},
        {"wrong types", json::array({options, json::array({json::array({"x"})})})},
    };
    // A refused call shows up in a multicall answer as an object with a code where the array of
    // one would be. That is how the rows for refused options and refused files differ from a
    // success.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DownloadRetry::planOf(c.answer));
    }
}

// Gives the removal rules a real directory tree to work on, with no engine. One folder is allowed
// for deletion, and a second one beside it holds a file that must survive.
class DownloadFileRemovalTest : public ::testing::Test {
protected:
    // Sets up one file with its control file, a nested album whose control file lies beside the
    // album folder, and kept.txt, which has no control file. These differences decide below what
    // counts as written by a download.
    void SetUp() override {
        fs::create_directories(dir + "/album/disc");
        fs::create_directories(sandbox.path("elsewhere"));
        for (const std::string& file :
             {dir + "/one.iso", dir + "/one.iso.aria2", dir + "/album/disc/a.flac",
              dir + "/album/b.flac", dir + "/album.aria2", dir + "/kept.txt",
              sandbox.path("elsewhere/secret.txt")}) {
            test::writeFile(file, "x");
        }
    }

    // Describes a file as the engine reports it. With the default of 0 completed bytes, only a
    // control file or a finished download can show that the file was written by it.
    static DownloadFile file(const std::string& path, std::uint64_t completed = 0) {
        DownloadFile entry;
        entry.path = path;
        entry.completedLength = completed;
        return entry;
    }

    // The order of these members matters: dir is made from sandbox and removal from dir, and
    // members are initialised in the order they are declared.
    test::Sandbox sandbox;
    std::string dir = sandbox.path("downloads");
    DownloadFileRemoval removal{{dir}};
};

TEST_F(DownloadFileRemovalTest, DeletesWhatTheDownloadWroteWithControlFilesAndEmptiedFolders) {
    // Bytes written, or a control file beside it: the download's own.
    const RemovalPlan single = removal.plan(dir, {file(dir + "/one.iso")}, false);
    EXPECT_EQ(single.doomed, std::vector<std::string>{dir + "/one.iso"});
    // The count covers the files of the plan only. The control file is deleted too, as checked
    // below, but the result stays 1.
    EXPECT_EQ(removal.remove(dir, single), 1u);
    EXPECT_FALSE(fs::exists(dir + "/one.iso"));
    EXPECT_FALSE(fs::exists(dir + "/one.iso.aria2"));

    // A torrent: its control file lies beside its folder; a file it never
    // wrote to disk is in no list.
    const RemovalPlan torrent =
        removal.plan(dir,
                     {file(dir + "/album/disc/a.flac"), file(dir + "/album/b.flac", 1),
                      file(dir + "/album/gone.flac")},
                     false);
    // a.flac has no completed bytes and counts through album.aria2, b.flac counts through its one
    // byte. gone.flac is not on disk, so it is neither doomed nor kept.
    EXPECT_EQ(torrent.doomed.size(), 2u);
    EXPECT_TRUE(torrent.kept.empty());
    // Deleting a.flac empties the disc folder, and with b.flac gone the album is empty as well, so
    // both folders go along with the album's control file. The download folder still holds
    // kept.txt.
    EXPECT_EQ(removal.remove(dir, torrent), 2u);
    EXPECT_FALSE(fs::exists(dir + "/album"));
    EXPECT_FALSE(fs::exists(dir + "/album.aria2"));
    EXPECT_TRUE(fs::exists(dir + "/kept.txt"));
    EXPECT_TRUE(fs::exists(dir));
}

TEST_F(DownloadFileRemovalTest, KeepsWhatTheDownloadDidNotWriteOrWhatLiesOutsideTheFolders) {
    // A path through this link looks as if it were inside the download folder, but it resolves to
    // the folder outside. Comparing path text alone would let it pass.
    fs::create_symlink(sandbox.path("elsewhere"), dir + "/link");
    const std::string secret = sandbox.path("elsewhere/secret.txt");
    // A 404 named an existing file: the engine wrote nothing to it.
    EXPECT_EQ(removal.plan(dir, {file(dir + "/kept.txt")}, false).kept,
              std::vector<std::string>{dir + "/kept.txt"});
    // Every case reports 5 bytes and a finished download, so the file would count as written. That
    // leaves its place as the only ground for keeping it. In the first case the download's own
    // folder is the outside one, which shows that this argument does not widen the folders given
    // to the constructor.
    const struct {
        const char* what;
        std::string dir;
        DownloadFile file;
        bool finished;
    } kCases[] = {
        {"outside, the engine's own folder", sandbox.path("elsewhere"), file(secret, 5), true},
        {"climbing out", dir, file(dir + "/../elsewhere/secret.txt", 5), true},
        {"through a link", dir, file(dir + "/link/secret.txt", 5), true},
        {"the folder itself", dir, file(dir, 5), true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const RemovalPlan plan = removal.plan(c.dir, {c.file}, c.finished);
        EXPECT_TRUE(plan.doomed.empty());
        // A refused file is put in the kept list and not dropped silently, so a caller can tell
        // the user what stays on disk.
        EXPECT_EQ(plan.kept.size(), 1u);
        // Even a plan that names it deletes nothing there.
        EXPECT_EQ(removal.remove(c.dir, RemovalPlan{{c.file.path}, {}}), 0u);
        EXPECT_TRUE(fs::exists(secret));
        EXPECT_TRUE(fs::exists(dir + "/kept.txt"));
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    // No folders given, a relative path: nothing at all.
    EXPECT_TRUE(
        DownloadFileRemoval({}).plan(dir, {file(dir + "/one.iso", 1)}, true).doomed.empty());
    // This file exists and has a byte written, but its path is relative and would depend on the
    // working directory of the process. It is refused for that alone.
    EXPECT_TRUE(removal.plan(dir, {file("downloads/one.iso", 1)}, true).doomed.empty());
}

// Only the link's name is given as an allowed folder. Both spellings of the path have to match it,
// so the comparison must be made on resolved paths on both sides.
TEST_F(DownloadFileRemovalTest, TakesTheFolderAsTheEngineNamesItThroughALink) {
    const std::string named = sandbox.path("named");
    fs::create_symlink(dir, named);
    const DownloadFileRemoval byLink{{named}};
    // The engine may report the resolved path or the one the user gave.
    EXPECT_EQ(byLink.remove(dir, byLink.plan(dir, {file(dir + "/one.iso", 1)}, false)), 1u);
    EXPECT_EQ(byLink.remove(named, byLink.plan(named, {file(named + "/kept.txt", 1)}, false)), 1u);
    // The link is the allowed folder itself here, and deleting files through it must leave it in
    // place.
    EXPECT_TRUE(fs::is_symlink(named));
}

// Checks the stored list of folders: newest first, no repeats, at most kMaxFolders entries, and
// absolute paths only.
TEST(ChosenFoldersTest, KeepsTheNewestFirstWithoutRepeats) {
    test::Sandbox sandbox;
    const std::string ini = sandbox.path("Vexel.ini");
    EXPECT_TRUE(ChosenFolders::read(ini).empty());
    EXPECT_FALSE(ChosenFolders::remember(ini, "relative"));
    // The loop includes its upper bound and so stores one folder more than fits. That pushes out
    // the oldest, "/f/0", when the last one is added.
    for (std::size_t i = 0; i <= ChosenFolders::kMaxFolders; ++i) {
        ASSERT_TRUE(ChosenFolders::remember(ini, "/f/" + std::to_string(i)));
    }
    // This folder is already in the list, so it moves to the front and the size stays the same.
    // The folder added last by the loop drops to second place.
    ASSERT_TRUE(ChosenFolders::remember(ini, "/f/5"));
    const std::vector<std::string> folders = ChosenFolders::read(ini);
    ASSERT_EQ(folders.size(), ChosenFolders::kMaxFolders);
    EXPECT_EQ(folders[0], "/f/5");
    EXPECT_EQ(folders[1], "/f/" + std::to_string(ChosenFolders::kMaxFolders));
    EXPECT_EQ(std::count(folders.begin(), folders.end(), "/f/5"), 1);
    // A hand-edited value that is no list reads as none.
    ASSERT_TRUE(SettingsFile(ini).writeText(ChosenFolders::kKey, "/etc"));
    EXPECT_TRUE(ChosenFolders::read(ini).empty());
}

// The actions as the downloads window runs them: on rows read the way its
// refresh reads them, history rows included.
class DownloadActionsEngineTest : public ::testing::Test {
protected:
    // The order matters: the files exist before the server starts, and the engine runs before the
    // client is given its secret and port. A failed ASSERT here keeps the test body from running
    // at all.
    void SetUp() override {
        fs::create_directories(served);
        test::writeFile(served + "/page.bin", std::string(70000, 'p'));
        // At a limit of 1K, which is 1024 bytes a second, these 2,000,000 bytes take about 1,950
        // seconds, far longer than any wait in the tests. Without a limit the file finishes
        // quickly.
        test::writeFile(served + "/slow.bin", std::string(2000000, 's'));
        web = test::startFileServer(served, webPort, sandbox.path("http.log"));
        ASSERT_TRUE(web);
        ASSERT_TRUE(engine.start()) << test::readFile(sandbox.path("engine/aria2c.out"));
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
        ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
        // The folders are handed over as a function that reads the engine's download folder when
        // called. Files anywhere else are then outside what a removal may delete.
        actions.setDownloadFolders(
            [this] { return std::vector<std::string>{engine.downloadDir()}; });
    }

    // Only files written to the served folder can be fetched. A link to another name gets a 404,
    // which is how the tests produce failed downloads.
    std::string link(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(webPort) + "/" + name;
    }

    std::string add(const std::string& uri, const json& options = json::object()) {
        return test::addLink(rpc, uri, options);
    }

    // The engine's own status of a download; "gone" once it forgot it.
    std::string status(const std::string& gid) {
        // For a gid it does not know the engine gives an error, and the client's result is then no
        // object. That is what turns into "gone".
        const json answer = rpc.tellStatus(gid, {"status"});
        return answer.is_object() ? answer.value("status", "") : "gone";
    }

    // Polls because the engine changes state on its own time. On a timeout it returns false and
    // reports nothing itself, so the result must be checked by the caller.
    bool reaches(const std::string& gid, const std::string& wanted) {
        return test::waitUntil([&] { return status(gid) == wanted; }, 20s);
    }

    // Every row the window would list: the engine's, then the history's
    // entries that the engine no longer lists.
    std::vector<DownloadRow> rows() {
        std::vector<DownloadRow> all =
            DownloadsModelRows::fromMulticall(rpc.multicall(DownloadsModelRows::refreshCalls()));
        // Gids the engine already lists. A download known to both sides must appear once, and the
        // engine's row wins because it shows the current state.
        std::set<std::string> listed;
        for (const DownloadRow& row : all) {
            listed.insert(row.gid);
        }
        for (DownloadRow& entry : history.entries()) {
            if (listed.count(entry.gid) == 0) {
                // Set only on entries the engine does not list, so a true value also tells a test
                // that the engine has forgotten the download.
                entry.fromHistory = true;
                all.push_back(std::move(entry));
            }
        }
        return all;
    }

    DownloadRow row(const std::string& gid) {
        for (const DownloadRow& shown : rows()) {
            if (shown.gid == gid) {
                return shown;
            }
        }
        // This marks the test as failed but does not stop it. The caller goes on with an empty
        // row, so later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no row " << gid;
        return {};
    }

    // Reads the history alone, without the merge done by rows(), so a test can tell whether an
    // entry was really erased or is merely hidden behind the engine's row.
    std::set<std::string> stored() const {
        std::set<std::string> gids;
        for (const DownloadRow& entry : history.entries()) {
            gids.insert(entry.gid);
        }
        return gids;
    }

    // Recorded as the worker records it, then forgotten by the engine as a
    // restart forgets it: a row shown from the history alone.
    void keepOnlyInHistory(const std::string& gid) {
        // Recording comes first because it needs the engine's status, which is no longer available
        // after the next line. A failed ASSERT leaves only this helper; the calling test
        // continues.
        ASSERT_TRUE(history.recordStatus(rpc.tellStatus(gid, DownloadHistory::statusKeys())));
        ASSERT_TRUE(rpc.removeDownloadResult(gid));
        ASSERT_TRUE(row(gid).fromHistory);
    }

    // Declared in order of use: the server and engine work in folders of the sandbox, and actions
    // is given rpc and history. Destruction runs the other way round, so actions goes before the
    // two objects it was given.
    test::Sandbox sandbox;
    const std::string served = sandbox.path("served");
    const int webPort = test::freeTcpPort();
    std::unique_ptr<test::ChildProcess> web;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    DownloadHistory history;
    DownloadActions actions{rpc, &history};
};

TEST_F(DownloadActionsEngineTest, PausesResumesAndMovesInTheEnginesQueue) {
    // Held at 1 KiB/s, it stays active for the whole test.
    const std::string slow =
        add(link("slow.bin"), {{"pause", "true"}, {"max-download-limit", "1K"}});
    // These three stay paused while the queue is checked, so their order changes only through the
    // moves. Their files are not on the server, which makes no difference until they are resumed.
    const std::string first = add(link("q1.bin"), {{"pause", "true"}});
    const std::string second = add(link("q2.bin"), {{"pause", "true"}});
    const std::string third = add(link("q3.bin"), {{"pause", "true"}});
    ASSERT_FALSE(third.empty());
    // The queue of the three, wherever the engine puts the paused one.
    const auto order = [&](std::vector<std::string> gids) {
        return [this, gids, slow] {
            std::vector<std::string> queue = test::waitingGids(rpc);
            std::erase(queue, slow);
            return queue == gids;
        };
    };
    const auto is = [&](const std::string& gid, const char* wanted) {
        return [this, gid, wanted] { return status(gid) == wanted; };
    };
    const std::string unknown = "0123456789abcdef";
    // The steps build on each other and cannot be reordered. The queue starts as first, second,
    // third; moving the third up gives first, third, second, and moving the first down then gives
    // third, first, second.
    const struct {
        const char* what;
        DownloadAction action;
        std::string gid;
        bool done;
        std::function<bool()> engineShows;
    } kSteps[] = {
        {"resume", DownloadAction::Resume, slow, true, is(slow, "active")},
        {"resume a running one", DownloadAction::Resume, slow, false, is(slow, "active")},
        {"pause", DownloadAction::Pause, slow, true, is(slow, "paused")},
        {"up", DownloadAction::MoveUp, third, true, order({first, third, second})},
        {"down", DownloadAction::MoveDown, first, true, order({third, first, second})},
        {"pause one the engine lacks", DownloadAction::Pause, unknown, false, nullptr},
        {"move one the engine lacks", DownloadAction::MoveUp, unknown, false, nullptr},
        {"resume all", DownloadAction::ResumeAll, "", true, is(slow, "active")},
        {"pause all", DownloadAction::PauseAll, "", true, is(slow, "paused")},
    };
    // Resuming all also starts the three queued links, which then fail for lack of a file. The
    // last two steps therefore look only at the slow download.
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        // Only the gid is filled in, so these actions have to work from it alone. For the two that
        // act on all downloads it is empty.
        DownloadRow target;
        target.gid = step.gid;
        EXPECT_EQ(actions.perform(step.action, target), step.done);
        // The steps with an unknown gid have no state to wait for. Their empty function tests as
        // false here, and calling it would throw.
        if (step.engineShows) {
            EXPECT_TRUE(test::waitUntil(step.engineShows, 10s));
        }
    }
}

// Five downloads cover the places a row can come from: running, finished and failed in both engine
// and history, paused in the engine, and one in the history alone.
TEST_F(DownloadActionsEngineTest, RemoveStopsARunningOneAndForgetsStoppedOnesEverywhere) {
    ConfStore conf(false);
    conf.load(engine.confPath());
    // The session file is what the engine reads on its next start. Its path is taken from the
    // configuration the engine was started with.
    const std::string session = conf.get("save-session");
    ASSERT_FALSE(session.empty());
    const std::string running = add(link("slow.bin"), {{"max-download-limit", "1K"}});
    const std::string done = add(link("page.bin"));
    const std::string failed = add(link("missing.bin"));
    const std::string paused = add(link("later.bin"), {{"pause", "true"}});
    // It fetches the same file as the finished one, so it is given its own name to keep the two
    // from sharing a path.
    const std::string restarted = add(link("page.bin"), {{"out", "restarted.bin"}});
    ASSERT_TRUE(reaches(done, "complete") && reaches(failed, "error") &&
                reaches(restarted, "complete") && reaches(running, "active"));
    for (const std::string& gid : {done, failed}) {
        ASSERT_TRUE(history.recordStatus(rpc.tellStatus(gid, DownloadHistory::statusKeys())));
    }
    keepOnlyInHistory(restarted);
    // The session is saved and the link found in it before the removal. Without this, its absence
    // afterwards would prove nothing.
    ASSERT_TRUE(rpc.saveSession());
    ASSERT_NE(test::readFile(session).find(link("slow.bin")), std::string::npos);

    // Saved at once: a crash right after must not bring it back.
    EXPECT_TRUE(actions.perform(DownloadAction::Remove, row(running)));
    // A running download ends as "removed", not "gone": the engine keeps a result for it, and this
    // is why its gid is still among the rows at the end.
    EXPECT_TRUE(reaches(running, "removed"));
    EXPECT_EQ(test::readFile(session).find(link("slow.bin")), std::string::npos);

    // A stopped one is forgotten in the engine and the history alike, or the
    // history would bring its row straight back.
    EXPECT_TRUE(actions.perform(DownloadAction::Remove, row(failed)));
    EXPECT_EQ(status(failed), "gone");
    EXPECT_EQ(stored(), (std::set<std::string>{done, restarted}));

    // Removing from the list leaves what is not finished.
    EXPECT_TRUE(actions.perform(DownloadAction::RemoveFromList, row(paused)));
    EXPECT_EQ(status(paused), "paused");
    EXPECT_TRUE(actions.perform(DownloadAction::RemoveFromList, row(done)));
    EXPECT_EQ(status(done), "gone");
    // The engine no longer knows this one, so its history entry is all there is to remove, and
    // that still counts as success.
    EXPECT_TRUE(actions.perform(DownloadAction::RemoveFromList, row(restarted)));
    EXPECT_TRUE(stored().empty());
    std::set<std::string> left;
    for (const DownloadRow& shown : rows()) {
        left.insert(shown.gid);
    }
    EXPECT_EQ(left, (std::set<std::string>{running, paused}));
}

// The two clearing actions differ in reach. The first touches the history's finished entries only,
// the second empties the history and also drops the engine's stopped results. Neither deletes a
// file.
TEST_F(DownloadActionsEngineTest, ClearingForgetsFinishedThenEverythingStoppedButNoFile) {
    const std::string done = add(link("page.bin"));
    const std::string failed = add(link("missing.bin"));
    const std::string paused = add(link("later.bin"), {{"pause", "true"}});
    const std::string forgotten = add(link("page.bin"), {{"out", "forgotten.bin"}});
    ASSERT_TRUE(reaches(done, "complete") && reaches(failed, "error") &&
                reaches(forgotten, "complete"));
    for (const std::string& gid : {done, failed}) {
        ASSERT_TRUE(history.recordStatus(rpc.tellStatus(gid, DownloadHistory::statusKeys())));
    }
    keepOnlyInHistory(forgotten);

    // The history's finished entries go; the failed one and the engine's
    // rows stay (the window forgets the engine's finished ones one by one).
    EXPECT_TRUE(actions.perform(DownloadAction::ClearFinished));
    EXPECT_EQ(stored(), (std::set<std::string>{failed}));
    EXPECT_EQ(status(done), "complete");

    EXPECT_TRUE(actions.perform(DownloadAction::ClearHistory));
    EXPECT_TRUE(stored().empty());
    for (const std::string& gid : {done, failed}) {
        EXPECT_EQ(status(gid), "gone");
    }
    // A paused download is not a stopped one to the engine, so it survives even the wider
    // clearing.
    EXPECT_EQ(status(paused), "paused");
    EXPECT_TRUE(fs::exists(engine.downloadDir() + "/page.bin"));
    EXPECT_TRUE(fs::exists(engine.downloadDir() + "/forgotten.bin"));
}

// Takes three downloads the removal has to handle differently: one finished, one still being
// written, and one that only the history knows.
TEST_F(DownloadActionsEngineTest, RemoveWithFilesDeletesWhatTheDownloadWroteOnceTheEngineLetGo) {
    const std::string dir = engine.downloadDir();
    test::writeFile(dir + "/unrelated.txt", "keep me");
    const std::string done = add(link("page.bin"));
    const std::string running = add(link("slow.bin"), {{"max-download-limit", "2K"}});
    const std::string restarted = add(link("page.bin"), {{"out", "restarted.bin"}});
    ASSERT_TRUE(reaches(done, "complete") && reaches(restarted, "complete"));
    // The control file shows that the engine has begun writing. Before that there would be nothing
    // on disk for the plan to find.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(dir + "/slow.bin.aria2"); }, 20s));
    // The engine's files are gone with it: the history's own path is used.
    keepOnlyInHistory(restarted);
    // The rows are read before anything is removed, since afterwards neither the engine nor the
    // history could supply them.
    const std::vector<DownloadRow> targets = {row(done), row(running), row(restarted)};

    // Planning deletes nothing; it gives the lists that can be shown before the user agrees. The
    // result is sorted because its order is not part of the test.
    const RemovalPlan plan = actions.removalPlan(targets);
    std::vector<std::string> doomed = plan.doomed;
    std::sort(doomed.begin(), doomed.end());
    EXPECT_EQ(doomed, (std::vector<std::string>{dir + "/page.bin", dir + "/restarted.bin",
                                                dir + "/slow.bin"}));
    EXPECT_TRUE(plan.kept.empty());

    for (const DownloadRow& target : targets) {
        SCOPED_TRACE(target.name);
        // perform gets the row and not the plan from above, so it has to work out again what may
        // be deleted.
        EXPECT_TRUE(actions.perform(DownloadAction::RemoveWithFiles, target));
        // Here even the running download ends as "gone", unlike a plain removal, which leaves a
        // "removed" result in the engine.
        EXPECT_EQ(status(target.gid), "gone");
    }
    // slow.bin.aria2 was not in the plan's list but has to go with its file. Left behind, it would
    // tell the engine that a partial download exists.
    for (const char* name : {"page.bin", "restarted.bin", "slow.bin", "slow.bin.aria2"}) {
        EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
    }
    EXPECT_EQ(test::readFile(dir + "/unrelated.txt"), "keep me");
    EXPECT_TRUE(stored().empty());
}

// Failed links named after files that were there before: one in the download
// folder (as a browser's file name would), one in a folder the engine was told
// by somebody else, and a finished one there too. None of them is deleted.
TEST_F(DownloadActionsEngineTest, RemoveWithFilesKeepsWhatTheDownloadsNeverWroteOrWroteElsewhere) {
    const std::string outside = sandbox.path("outside");
    fs::create_directories(outside);
    test::writeFile(outside + "/victim.txt", "theirs");
    test::writeFile(engine.downloadDir() + "/important.txt", "mine");
    // The three are kept for different reasons. The first two failed and wrote nothing, though
    // their names match existing files. The third did write its file, but into a folder that is
    // not among the download folders.
    const std::vector<std::string> gids = {
        add(link("missing-A"), {{"dir", outside}, {"out", "victim.txt"}}),
        add(link("missing-B"), {{"out", "important.txt"}}),
        add(link("page.bin"), {{"dir", outside}, {"out", "written.bin"}})};
    ASSERT_TRUE(reaches(gids[0], "error") && reaches(gids[1], "error") &&
                reaches(gids[2], "complete"));
    std::vector<DownloadRow> targets;
    for (const std::string& gid : gids) {
        targets.push_back(row(gid));
    }

    const RemovalPlan plan = actions.removalPlan(targets);
    EXPECT_TRUE(plan.doomed.empty());
    EXPECT_EQ(plan.kept.size(), 3u);
    for (const DownloadRow& target : targets) {
        // Keeping the file does not make the action fail: the download still leaves the engine and
        // the result is true.
        EXPECT_TRUE(actions.perform(DownloadAction::RemoveWithFiles, target));
        EXPECT_EQ(status(target.gid), "gone");
    }
    EXPECT_EQ(test::readFile(outside + "/victim.txt"), "theirs");
    EXPECT_EQ(test::readFile(engine.downloadDir() + "/important.txt"), "mine");
    EXPECT_TRUE(fs::exists(outside + "/written.bin"));
}

// Retries two failed downloads by two routes. One is known to the engine, which can still supply
// its options; the other exists in the history alone, which has its link and folder.
TEST_F(DownloadActionsEngineTest, RetryAddsAFailedDownloadAgainWithItsOptionsAndForgetsIt) {
    const json options = {{"out", "renamed.bin"},
                          {"referer", "http://page.example/"},
                          {"header", json::array({"X-Vexel-Test: 1"})}};
    const std::string failed = add(link("late.bin"), options);
    const std::string forgotten = add(link("later.bin"));
    // Both links point to files the server does not have yet, so they fail with a 404. The files
    // are written only after this point, which lets the retries succeed.
    ASSERT_TRUE(reaches(failed, "error") && reaches(forgotten, "error"));
    ASSERT_TRUE(history.recordStatus(rpc.tellStatus(failed, DownloadHistory::statusKeys())));
    keepOnlyInHistory(forgotten);
    // The server has them now.
    test::writeFile(served + "/late.bin", std::string(60000, 'l'));
    test::writeFile(served + "/later.bin", std::string(50000, 'm'));
    // Two rows that cannot be retried. The first comes from the history and has lost its link. The
    // second still has a link but names a gid the engine does not know, so a link alone is not
    // enough for a row that is not from the history.
    DownloadRow noLink = row(forgotten);
    noLink.link.clear();
    DownloadRow unknown = row(failed);
    unknown.gid = "0123456789abcdef";

    // Nothing to add again: no link in the history, no download in the engine.
    EXPECT_FALSE(actions.perform(DownloadAction::Retry, noLink));
    EXPECT_FALSE(actions.perform(DownloadAction::Retry, unknown));
    EXPECT_TRUE(actions.perform(DownloadAction::Retry, row(failed)));
    EXPECT_TRUE(actions.perform(DownloadAction::Retry, row(forgotten)));

    EXPECT_EQ(status(failed), "gone") << "the failed one is replaced";
    // Both history entries are gone, so a retried download does not stay in the list next to its
    // replacement.
    EXPECT_TRUE(stored().empty());
    std::string again;
    // The new download has a new gid that perform does not return, so it is looked up by name.
    // Finding it as renamed.bin shows that the "out" option was carried over.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const DownloadRow& shown : rows()) {
                if (shown.name == "renamed.bin" && shown.state == DownloadState::Complete) {
                    again = shown.gid;
                }
            }
            return !again.empty();
        },
        20s));
    EXPECT_EQ(test::readFile(engine.downloadDir() + "/renamed.bin"), std::string(60000, 'l'));
    // Asks the engine for the new download's options. The first index picks the call and the
    // second opens the array of one around its result.
    const json kept = rpc.multicall(
        json::array({{{"methodName", "aria2.getOption"}, {"params", json::array({again})}}}));
    ASSERT_TRUE(kept.is_array() && kept[0].is_array()) << kept.dump();
    EXPECT_EQ(kept[0][0].value("referer", ""), "http://page.example/");
    // The header is searched in its dumped text, so the check holds whether the engine reports it
    // as a string or as a list.
    EXPECT_NE(kept[0][0]["header"].dump().find("X-Vexel-Test: 1"), std::string::npos)
        << kept[0][0].dump();
    // The engine forgot the options of the one from the history: its link goes
    // again into its folder.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // The file can exist before all its bytes have arrived, so the wait compares the whole
            // content. The existence check comes first to avoid reading a missing file.
            return fs::exists(engine.downloadDir() + "/later.bin") &&
                   test::readFile(engine.downloadDir() + "/later.bin") == std::string(50000, 'm');
        },
        20s));
}

}  // namespace
}  // namespace vexel

namespace vexel {
namespace {

// Changing the category also changes the folder, and how depends on the download: a finished file
// is moved on disk, while one not yet begun only has its target folder changed in the engine.
TEST_F(DownloadActionsEngineTest, ChangeCategoryMovesAFinishedFileAndRepointsAWaitingOne) {
    const std::string done = add(link("page.bin"));
    const std::string forgotten = add(link("slow.bin"));
    const std::string waiting = add(link("later.bin"), {{"pause", "true"}});
    ASSERT_TRUE(reaches(done, "complete"));
    ASSERT_TRUE(reaches(forgotten, "complete"));
    ASSERT_TRUE(history.recordStatus(rpc.tellStatus(done, DownloadHistory::statusKeys())));
    keepOnlyInHistory(forgotten);
    // The test creates neither of these folders, so the action has to make them before it can move
    // a file there.
    const std::string archives = sandbox.path("sorted/Archives");
    const std::string programs = sandbox.path("sorted/Programs");

    // Known to the engine: moved, and the history's entry with the new place
    // takes the row over from the engine's result.
    DownloadChange change{"archives", archives, {}};
    ASSERT_TRUE(actions.perform(DownloadAction::ChangeCategory, row(done), change));
    EXPECT_TRUE(fs::exists(archives + "/page.bin"));
    EXPECT_FALSE(fs::exists(engine.downloadDir() + "/page.bin"));
    const DownloadRow moved = row(done);
    // rows() prefers the engine's row whenever there is one, so this also proves that the engine's
    // old result, with the old path, has been dropped.
    EXPECT_TRUE(moved.fromHistory);
    EXPECT_EQ(moved.filePath, archives + "/page.bin");
    EXPECT_EQ(moved.category, "archives");
    EXPECT_EQ(history.category(done), (DownloadHistory::CategoryChoice{"archives", true}));

    // Known to the history alone: moved from the place the history names.
    change = {"programs", programs, {}};
    ASSERT_TRUE(actions.perform(DownloadAction::ChangeCategory, row(forgotten), change));
    // Comparing the size shows that the whole file arrived, not just that a file of that name
    // exists.
    EXPECT_EQ(test::readFile(programs + "/slow.bin").size(), 2000000u);
    EXPECT_EQ(row(forgotten).filePath, programs + "/slow.bin");

    // Not begun: the engine will write it to the new folder.
    ASSERT_TRUE(actions.perform(DownloadAction::ChangeCategory, row(waiting), change));
    EXPECT_EQ(rpc.tellStatus(waiting, {"dir"}).value("dir", ""), programs);
    // The waiting download was not recorded in the history by this test, yet its category is
    // stored. A gid without a stored category is left out of the map and gets no empty entry.
    EXPECT_EQ(history.categories({done, forgotten, waiting, "unknown"}),
              (std::unordered_map<std::string, std::string>{
                  {done, "archives"}, {forgotten, "programs"}, {waiting, "programs"}}));
}

TEST_F(DownloadActionsEngineTest, SpeedLimitsAreReadAndSetPerDownload) {
    const std::string gid = add(link("later.bin"), {{"pause", "true"}, {"max-upload-limit", "2K"}});
    ASSERT_FALSE(gid.empty());
    // The download limit comes first, then the upload limit. "2K" was set for uploads and reads
    // back as 2 * 1024 = 2048; the 0 for downloads means no limit.
    EXPECT_EQ(actions.speedLimits(gid), (SpeedLimits{0, 2048}));
    DownloadRow paused = row(gid);
    DownloadChange change;
    // In bytes per second: 524288 for downloads and 65536 for uploads. Reading them back from the
    // engine below shows that the two are not swapped.
    change.limits = {512 * 1024, 64 * 1024};
    ASSERT_TRUE(actions.perform(DownloadAction::LimitSpeed, paused, change));
    EXPECT_EQ(actions.speedLimits(gid), change.limits);
    // An unknown download gives no value at all, which keeps it apart from a known one without
    // limits, whose values are 0.
    EXPECT_EQ(actions.speedLimits("0123456789abcdef"), std::nullopt);
}

// K stands for 1024 and M for 1024 * 1024, so "3M" is 3 * 1048576 = 3145728. Text without digits,
// with another letter or with a second suffix gives no value, which is different from "0", a valid
// limit.
TEST(DownloadSpeedLimits, ReadsTheEnginesForms) {
    const std::pair<const char*, std::optional<std::uint64_t>> kCases[] = {
        {"0", 0},           {"1048576", 1048576}, {"2K", 2048},        {"3M", 3145728},
        {"", std::nullopt}, {"1G", std::nullopt}, {"K", std::nullopt}, {"1KK", std::nullopt},
    };
    for (const auto& [text, value] : kCases) {
        EXPECT_EQ(DownloadSpeedLimits::parse(text), value) << text;
    }
}

// Counts five downloads in two parts and adds them up, as a total can be built from partial
// counts. Each download has one category, so the categories sum to five: video 2, other 2, music
// 1.
TEST(DownloadCounts, CountsEachStatusFilterAndEachResolvedCategory) {
    const CategoryList list = CategoryList::builtIns();
    DownloadCounts counts;
    counts.add(DownloadState::Active, "video", list);
    counts.add(DownloadState::Paused, "video", list);
    counts.add(DownloadState::Waiting, "", list);
    DownloadCounts more;
    more.add(DownloadState::Complete, "user-gone", list);
    more.add(DownloadState::Error, "music", list);
    counts += more;
    EXPECT_EQ(counts.ofFilter(DownloadFilter::All), 5u);
    EXPECT_EQ(counts.ofFilter(DownloadFilter::Active), 1u);
    // A paused download counts as waiting too, so the waiting and the paused row make 2, and the
    // paused one is counted again under its own filter. The filters overlap, and their numbers add
    // up to more than the total.
    EXPECT_EQ(counts.ofFilter(DownloadFilter::Waiting), 2u);
    EXPECT_EQ(counts.ofFilter(DownloadFilter::Paused), 1u);
    EXPECT_EQ(counts.ofFilter(DownloadFilter::Finished), 1u);
    EXPECT_EQ(counts.ofFilter(DownloadFilter::Failed), 1u);
    EXPECT_EQ(counts.ofCategory("video"), 2u);
    // No category kept, or one the user removed: "Other".
    EXPECT_EQ(counts.ofCategory("other"), 2u);
    EXPECT_EQ(counts.ofCategory("music"), 1u);
    // A built-in category that no download uses answers 0.
    EXPECT_EQ(counts.ofCategory("pictures"), 0u);
}

}  // namespace
}  // namespace vexel
