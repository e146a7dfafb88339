// SPDX-License-Identifier: MIT
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/FinishedMove.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using nlohmann::json;

// Mimics a file entry of the engine's status; the list of addresses stays empty because these
// cases do not depend on it.
json fileOf(const std::string& path) {
    return {{"path", path}, {"uris", json::array()}};
}

TEST(FinishedMove, PlansOnlyWhatCanMoveWhole) {
    // The folder ends in a slash here and has none in `nested`, so both spellings are covered. The
    // variants below are copies that each change one thing, which ties a refusal to that one
    // difference.
    const json complete = {
        {"status", "complete"}, {"dir", "/dl/"}, {"files", {fileOf("/dl/clip.mp4")}}};
    json torrent = complete;
    torrent["bittorrent"] = {{"info", {{"name", "clip"}}}};
    json follower = complete;
    follower["followedBy"] = {"2089b05ecca3d829"};
    json active = complete;
    active["status"] = "active";
    json outside = complete;
    outside["files"] = {fileOf("/elsewhere/clip.mp4")};
    json lookAlike = complete;
    // This path also starts with "/dl", so comparing bare prefixes would accept it; the match has
    // to end at a path separator.
    lookAlike["files"] = {fileOf("/dl2/clip.mp4")};
    // Removing "/dl" leaves "set/a.jpg", which is then put below the new folder as
    // "/pics/set/a.jpg".
    const json nested = {{"status", "complete"},
                         {"dir", "/dl"},
                         {"files", {fileOf("/dl/set/a.jpg"), fileOf("/dl/set/b.jpg")}}};

    // An empty `expected` means that nothing is to be moved.
    struct Case {
        const char* what;
        json status;
        std::string folder;
        std::vector<FileMove> expected;
    };
    const Case cases[] = {
        {"complete", complete, "/videos", {{"/dl/clip.mp4", "/videos/clip.mp4"}}},
        {"paths below the folder keep their place",
         nested,
         "/pics/",
         {{"/dl/set/a.jpg", "/pics/set/a.jpg"}, {"/dl/set/b.jpg", "/pics/set/b.jpg"}}},
        {"already there", complete, "/dl", {}},
        {"no folder", complete, "", {}},
        {"a torrent seeds from its files", torrent, "/videos", {}},
        {"its follow-up downloads here", follower, "/videos", {}},
        {"partial file", active, "/videos", {}},
        {"file outside its folder", outside, "/videos", {}},
        {"a folder name's prefix is not the folder", lookAlike, "/videos", {}},
        {"no status", json(), "/videos", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planFinishedMove(c.status, c.folder), c.expected) << c.what;
    }
}

TEST(FinishedMove, MovesIntoNewFoldersWithoutReplacingAFile) {
    test::Sandbox sandbox;
    std::filesystem::create_directories(sandbox.path("dl"));
    std::filesystem::create_directories(sandbox.path("videos/sorted"));
    test::writeFile(sandbox.path("dl/clip.mp4"), "new clip");
    // Takes the target name beforehand, to force the move to pick another one.
    test::writeFile(sandbox.path("videos/sorted/clip.mp4"), "older clip");
    const auto moved =
        moveFinishedFiles({{sandbox.path("dl/clip.mp4"), sandbox.path("videos/sorted/clip.mp4")}});
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->size(), 1u);
    // The number goes before the extension. Since the final name can differ from the planned one,
    // callers must go on with the returned paths.
    EXPECT_EQ((*moved)[0], sandbox.path("videos/sorted/clip.1.mp4"));
    EXPECT_EQ(test::readFile((*moved)[0]), "new clip");
    EXPECT_EQ(test::readFile(sandbox.path("videos/sorted/clip.mp4")), "older clip");
    EXPECT_FALSE(std::filesystem::exists(sandbox.path("dl/clip.mp4")));

    // A file that is gone stops the move, and nothing is made up for it.
    EXPECT_FALSE(moveFinishedFiles({{sandbox.path("dl/gone.mp4"), sandbox.path("v/gone.mp4")}}));
    EXPECT_FALSE(std::filesystem::exists(sandbox.path("v/gone.mp4")));

    const json status = {{"dir", sandbox.path("dl")},
                         {"files", {{{"path", sandbox.path("dl/clip.mp4")}}}}};
    // The moved paths are passed in, so the status shows "clip.1.mp4" and not the name that was
    // asked for. The folder loses its trailing slash.
    const json after = statusAfterMove(status, sandbox.path("videos/sorted/"), *moved);
    EXPECT_EQ(after["dir"], sandbox.path("videos/sorted"));
    EXPECT_EQ(after["files"][0]["path"], (*moved)[0]);
}

}  // namespace
}  // namespace vexel
