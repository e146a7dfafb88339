// SPDX-License-Identifier: MIT
// What the downloads window's actions decide without an engine: which ones a
// selection allows, what a retry adds again, and which files a removal may
// delete.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/SettingsFile.h"
#include "core/downloads/ChosenFolders.h"
#include "core/downloads/DownloadFileRemoval.h"
#include "core/downloads/DownloadRetry.h"
#include "core/downloads/DownloadSelection.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds a row with fixed names and paths, so that cases differ only in what decides the allowed
// actions: state, link and origin. An empty link stands for a torrent added from a file.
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

// An action is allowed as soon as one selected row can take it: a paused and a running row
// together allow pause, resume and move. Opening a file is the exception and needs a single
// finished row. Moving applies to waiting and paused rows, not to running ones. Retry needs a
// failed row with a link, whether or not it comes from the history.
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
    EXPECT_EQ(plan->links, (std::vector<std::string>{"http://a/x", "http://b/x"}));
    EXPECT_EQ(plan->options.value("out", ""), "name.iso");
    EXPECT_EQ(plan->options.value("referer", ""), "http://page/");
    EXPECT_EQ(plan->options.value("split", ""), "4");
    // The header option stays an array, unlike the other options, which are plain strings, because
    // a download can carry several headers.
    EXPECT_EQ(plan->options["header"], json::array({"Cookie: a=1"}));
    // Added paused to choose its files first, asked again it starts.
    EXPECT_FALSE(plan->options.contains("pause"));
    const json call = DownloadRetry::addCall(*plan);
    EXPECT_EQ(call["methodName"], "aria2.addUri");
    // Both links go into one call as a list, which the engine treats as sources of the same file.
    // Two calls would start two downloads.
    EXPECT_EQ(call["params"][0], json::array({"http://a/x", "http://b/x"}));
}

// In these cases the lack of a plan is the only sign of failure. The answer may be null, an error
// object may stand where a result array belongs, the link list may be empty, or a string may stand
// where a file object belongs; none of them may throw.
TEST(DownloadRetry, HasNoPlanWithoutALinkOrAnAnswer) {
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
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DownloadRetry::planOf(c.answer));
    }
}

// Each test gets its own small tree: downloads is the one folder in which removal is allowed, and
// elsewhere lies beside it to show that nothing outside is touched.
class DownloadFileRemovalTest : public ::testing::Test {
protected:
    // Folders come before files, since the writes need their parents. one.iso and album have a
    // control file ending in .aria2 beside them, while kept.txt has none; that difference decides
    // later what counts as written by a download.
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

    // With the default of 0 completed bytes the entry itself proves nothing written, so the plan
    // has to find its evidence in a control file on disk.
    static DownloadFile file(const std::string& path, std::uint64_t completed = 0) {
        DownloadFile entry;
        entry.path = path;
        entry.completedLength = completed;
        return entry;
    }

    // The order of these three members matters: they are initialised from top to bottom, dir asks
    // the sandbox for its path, and removal is given dir.
    test::Sandbox sandbox;
    std::string dir = sandbox.path("downloads");
    DownloadFileRemoval removal{{dir}};
};

// Removal has two steps: plan sorts the files into doomed and kept without touching the disk, and
// remove then deletes what is doomed. The number it returns counts the download's files only, so
// one.iso gives 1 although its control file goes as well.
TEST_F(DownloadFileRemovalTest, DeletesWhatTheDownloadWroteWithControlFilesAndEmptiedFolders) {
    // Bytes written, or a control file beside it: the download's own.
    const RemovalPlan single = removal.plan(dir, {file(dir + "/one.iso")}, false);
    EXPECT_EQ(single.doomed, std::vector<std::string>{dir + "/one.iso"});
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
    // a.flac reports no bytes but is covered by album.aria2, and b.flac reports one byte.
    // gone.flac is not on disk, so it is neither doomed nor kept.
    EXPECT_EQ(torrent.doomed.size(), 2u);
    EXPECT_TRUE(torrent.kept.empty());
    EXPECT_EQ(removal.remove(dir, torrent), 2u);
    // Deleting the two files empties disc and then album, and both folders go. The clearing stops
    // at the download folder itself, which has to survive even if nothing is left in it.
    EXPECT_FALSE(fs::exists(dir + "/album"));
    EXPECT_FALSE(fs::exists(dir + "/album.aria2"));
    EXPECT_TRUE(fs::exists(dir + "/kept.txt"));
    EXPECT_TRUE(fs::exists(dir));
}

TEST_F(DownloadFileRemovalTest, KeepsWhatTheDownloadDidNotWriteOrWhatLiesOutsideTheFolders) {
    fs::create_symlink(sandbox.path("elsewhere"), dir + "/link");
    const std::string secret = sandbox.path("elsewhere/secret.txt");
    // A 404 named an existing file: the engine wrote nothing to it.
    EXPECT_EQ(removal.plan(dir, {file(dir + "/kept.txt")}, false).kept,
              std::vector<std::string>{dir + "/kept.txt"});
    // Every case reports 5 bytes and a finished download, so the path alone can be the reason for
    // keeping the file. In the first case the download names elsewhere as its own folder, which
    // must not widen the folders the removal was given.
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
        EXPECT_EQ(plan.kept.size(), 1u);
        // Even a plan that names it deletes nothing there.
        EXPECT_EQ(removal.remove(c.dir, RemovalPlan{{c.file.path}, {}}), 0u);
        EXPECT_TRUE(fs::exists(secret));
        EXPECT_TRUE(fs::exists(dir + "/kept.txt"));
    }
    // Refusing a path that leads through the link must also leave the link in place.
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    // No folders given, a relative path: nothing at all.
    EXPECT_TRUE(
        DownloadFileRemoval({}).plan(dir, {file(dir + "/one.iso", 1)}, true).doomed.empty());
    EXPECT_TRUE(removal.plan(dir, {file("downloads/one.iso", 1)}, true).doomed.empty());
}

// The allowed folder is given by a symbolic link, and paths below it have to match in either
// spelling. A plain comparison of text would refuse the resolved path in the first removal.
TEST_F(DownloadFileRemovalTest, TakesTheFolderAsTheEngineNamesItThroughALink) {
    const std::string named = sandbox.path("named");
    fs::create_symlink(dir, named);
    const DownloadFileRemoval byLink{{named}};
    // The engine may report the resolved path or the one the user gave.
    EXPECT_EQ(byLink.remove(dir, byLink.plan(dir, {file(dir + "/one.iso", 1)}, false)), 1u);
    // Unlike in the test above, kept.txt is deleted here: one completed byte is proof enough
    // without a control file.
    EXPECT_EQ(byLink.remove(named, byLink.plan(named, {file(named + "/kept.txt", 1)}, false)), 1u);
    EXPECT_TRUE(fs::is_symlink(named));
}

TEST(ChosenFoldersTest, KeepsTheNewestFirstWithoutRepeats) {
    test::Sandbox sandbox;
    const std::string ini = sandbox.path("Vexel.ini");
    EXPECT_TRUE(ChosenFolders::read(ini).empty());
    // A relative path is refused, since its meaning would change with the working directory.
    EXPECT_FALSE(ChosenFolders::remember(ini, "relative"));
    // The loop runs to the limit inclusive and so stores one folder more than fits, which pushes
    // out the oldest, /f/0.
    for (std::size_t i = 0; i <= ChosenFolders::kMaxFolders; ++i) {
        ASSERT_TRUE(ChosenFolders::remember(ini, "/f/" + std::to_string(i)));
    }
    // Remembering a folder that is already listed moves it to the front instead of adding it
    // again. The checks below need a limit above 5: with a smaller one /f/5 would be new here or
    // already the newest.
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

}  // namespace
}  // namespace vexel
