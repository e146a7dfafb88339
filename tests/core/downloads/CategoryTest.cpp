// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloads/CategoryDecision.h"
#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Checks how downloads are sorted into categories, from the editable list to the folder on disk. A
// CategoryList starts as the shipped set and is changed through category ids; decideCategory picks
// an id from what is known about a download and says whether that choice is settled;
// CategoryFolders turns the chosen category into a path. The tests follow that path in order, with
// a round trip of the list through its text form in between. None of them needs an engine or a
// network. The helper reduces a list to its ids in list order, so one comparison covers both
// content and order.
std::vector<std::string> idsOf(const CategoryList& list) {
    std::vector<std::string> ids;
    for (const Category& category : list.categories()) {
        ids.push_back(category.id);
    }
    return ids;
}

// The order is part of what is tested, and "other" has to stay last: the tests below use its
// position to work out where added categories go.
const std::vector<std::string> kShippedIds = {"video",    "music",    "pictures", "documents",
                                              "archives", "programs", "torrents", "other"};

TEST(CategoryList, RenamesAddsAndRemovesByTheRules) {
    CategoryList list = CategoryList::builtIns();
    ASSERT_EQ(idsOf(list), kShippedIds);

    // A rename keeps the id; names are trimmed, unique whatever the case, and
    // must be able to name a folder.
    EXPECT_TRUE(list.rename("video", "  Clips "));
    EXPECT_EQ(list.find("video")->name, "Clips");
    // "music" and "MUSIC" both clash with the shipped music category, and the last three could not
    // serve as a single folder name.
    for (const char* refused : {"", "   ", "music", "MUSIC", "a/b", ".", ".."}) {
        EXPECT_FALSE(list.rename("video", refused)) << refused;
    }
    // A refused rename changes nothing, so the name from the successful one is still there.
    EXPECT_EQ(list.find("video")->name, "Clips");
    EXPECT_FALSE(list.rename("no-such-id", "X"));

    // The user's own go before "Other", with an id of their own.
    const auto books = list.add("Books", {"*.EPUB", ".fb2", "epub", " "}, {"*.Library.example"});
    ASSERT_TRUE(books);
    EXPECT_EQ(idsOf(list).back(), "other");
    // The index is 7, where "other" stood before the add; it has moved on to 8.
    EXPECT_EQ(idsOf(list)[kShippedIds.size() - 1], *books);
    EXPECT_FALSE(list.find(*books)->builtIn);
    // Extensions are stored in lower case without "*." or ".", with blanks and repeats dropped, so
    // four inputs leave two entries. A site pattern is lowered too but keeps its "*.", which
    // carries meaning when hosts are matched.
    EXPECT_EQ(list.find(*books)->extensions, (std::vector<std::string>{"epub", "fb2"}));
    EXPECT_EQ(list.find(*books)->sites, (std::vector<std::string>{"*.library.example"}));
    // Refused because the video category was renamed to "Clips" above: the check runs against
    // current names and ignores case.
    EXPECT_FALSE(list.add("clips", {}));
    const auto again = list.add("Scans", {});
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *books);

    // A folder must be absolute or empty; a relative one is refused.
    EXPECT_FALSE(list.setFolder("music", "relative/folder"));
    EXPECT_TRUE(list.setFolder("music", "/srv/music"));
    EXPECT_TRUE(list.setFolder("music", ""));

    // Shipped categories stay; "Other" is where an unknown id resolves.
    for (const std::string& id : kShippedIds) {
        EXPECT_FALSE(list.remove(id)) << id;
    }
    EXPECT_TRUE(list.remove(*books));
    // The two lookups differ on an unknown id: find gives null, while resolve falls back to
    // "other" and so has a category to return.
    EXPECT_EQ(list.find(*books), nullptr);
    EXPECT_EQ(list.resolve(*books).id, "other");
    EXPECT_FALSE(list.remove(*books));
}

TEST(CategoryList, TextRoundTripsAndMalformedTextIsTheShippedList) {
    CategoryList list = CategoryList::builtIns();
    // Quotes, a semicolon and an equals sign are characters that a one-line settings format could
    // trip over, so the name must survive the trip unchanged. The Chinese folder name below does
    // the same for text outside ASCII.
    ASSERT_TRUE(list.rename("video", "Clips \"quoted\" ; x=y"));
    ASSERT_TRUE(list.setExtensions("archives", {"zip", "tar.gz"}));
    ASSERT_TRUE(list.setFolder("music", "/srv/音乐"));
    const auto work = list.add("Work", {"odt"}, {"*.intranet.example"});
    ASSERT_TRUE(work);
    ASSERT_TRUE(list.setFolder(*work, "/srv/work"));

    const std::string text = list.toText();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line of the Settings file";
    const CategoryList read = CategoryList::fromText(text);
    EXPECT_EQ(read, list);
    EXPECT_EQ(read.find(*work)->name, "Work");

    // Shipped ones the text lacks come back; the user's keep their order.
    const CategoryList partial = CategoryList::fromText(
        R"({"categories":[{"id":"u2","name":"B"},{"id":"u1","name":"A","extensions":["X"]}]})");
    std::vector<std::string> expected = kShippedIds;
    // Inserting at end() - 1 puts the pair between "torrents" and "other". The text lists u2
    // before u1, so sorting by id would show up here.
    expected.insert(expected.end() - 1, {"u2", "u1"});
    EXPECT_EQ(idsOf(partial), expected);
    EXPECT_EQ(partial.find("u1")->extensions, std::vector<std::string>{"x"});
    // Two names may swap in one text.
    const CategoryList swapped = CategoryList::fromText(
        R"({"categories":[{"id":"video","name":"Music"},{"id":"music","name":"Video"}]})");
    // Names must be compared once all entries are read. Checked entry by entry, giving "Music" to
    // video would clash with the music category, which still has its shipped name at that point.
    EXPECT_EQ(swapped.find("video")->name, "Music");

    const char* malformed[] = {
        "",
        "not json",
        "{",
        "[]",
        R"({"categories":{}})",
        R"({"categories":[1]})",
        R"({"categories":[{"id":"video"}]})",
        R"({"categories":[{"id":"video","name":7}]})",
        R"({"categories":[{"id":"video","name":"V","extensions":"mp4"}]})",
        R"({"categories":[{"id":"u1","name":"A"},{"id":"u1","name":"B"}]})",
        R"({"categories":[{"id":"","name":"A"}]})",
        R"({"categories":[{"id":"u1","name":"Video"}]})",
        R"({"categories":[{"id":"u1","name":"a/b"}]})",
        R"({"categories":[{"id":"music","name":"M","folder":"relative"}]})",
    };
    // One bad entry rejects the whole text, with no partial result: in the case with u1 twice, the
    // first, valid u1 is not kept either. A user category named "Video" fails because it collides
    // with the shipped one that the text leaves out.
    for (const char* text : malformed) {
        EXPECT_EQ(CategoryList::fromText(text), CategoryList::builtIns()) << text;
    }
}

TEST(CategoryDecision, DecidesByTheOrderItDocuments) {
    CategoryList list = CategoryList::builtIns();
    // These three are set up to compete with the shipped categories: a compound extension, sites
    // that outrank extensions, and an extension a shipped category also claims.
    const auto backups = list.add("Backups", {"tar.gz"});
    const auto lectures = list.add("Lectures", {}, {"*.uni.example", "media.example.org"});
    const auto mirror = list.add("Mirror", {"iso"});
    ASSERT_TRUE(backups && lectures && mirror);

    struct Case {
        const char* what;
        // The initialisers below fill this in order: the typed name, the link, the name given by
        // the browser, the MIME type. Fields left out stay empty.
        CategorySubject subject;
        std::string id;
        // False where the id rests on the link's path alone or on nothing, because the server may
        // still name the file differently. A typed name, a matching site, a browser's name, a MIME
        // type or a torrent settles it, even when the result is "other".
        bool settled;
    };
    const Case cases[] = {
        {"extension, any case", {"", "https://example.org/a/Movie.MKV"}, "video", false},
        {"typed name first", {"notes.pdf", "https://example.org/movie.mkv"}, "documents", true},
        {"no extension", {"", "https://example.org/download"}, "other", false},
        {"hidden file is no extension", {"", "https://example.org/.mp3"}, "other", false},
        {"trailing dot", {"", "https://example.org/file."}, "other", false},
        {"longest extension wins", {"", "https://example.org/site.tar.gz"}, *backups, false},
        {"shorter form", {"", "https://example.org/site.tgz"}, "archives", false},
        {"user's category wins a tie", {"", "https://example.org/debian.iso"}, *mirror, false},
        {"query and fragment are not the name",
         {"", "https://example.org/get.php?file=song.mp3#x.zip"},
         "other",
         false},
        {"query after a real name",
         {"", "https://example.org/song.mp3?token=a.zip"},
         "music",
         false},
        {"percent-encoded path", {"", "https://example.org/My%20Holiday%2Epng"}, "pictures", false},
        {"encoded slash stays in the name", {"", "https://example.org/a%2Fb.flac"}, "music", false},
        {"site pattern beats the extension",
         {"", "https://www.uni.example/week1.mp4"},
         *lectures,
         true},
        {"bare site of a wildcard pattern", {"", "http://UNI.example:8080/x.pdf"}, *lectures, true},
        {"exact site pattern", {"", "https://user:pw@media.example.org/a.mp3"}, *lectures, true},
        {"no look-alike site", {"", "https://notuni.example/x.pdf"}, "documents", false},
        {"no deeper host for an exact pattern",
         {"", "https://cdn.media.example.org/a.mp3"},
         "music",
         false},
        {"browser's name after a link without extension",
         {"", "https://example.org/download?id=3", "Report.PDF"},
         "documents",
         true},
        {"MIME type",
         {"", "https://example.org/stream", "", "audio/ogg; codecs=opus"},
         "music",
         true},
        {"whole MIME type",
         {"", "https://example.org/x", "", "application/x-bittorrent"},
         "torrents",
         true},
        {"unknown MIME type",
         {"", "https://example.org/x", "", "application/octet-stream"},
         "other",
         true},
        {"magnet link",
         {"", "magnet:?xt=urn:btih:abc&dn=film.mkv&tr=http://t/a.zip"},
         "torrents",
         true},
        {"local torrent file", {"", "/home/ann/http stuff/linux.torrent"}, "torrents", true},
        {"typed name without category is final",
         {"README", "https://example.org/a.mp4"},
         "other",
         true},
        {"nothing known", {}, "other", false},
    };
    for (const Case& c : cases) {
        const CategoryDecision decision = decideCategory(list, c.subject);
        EXPECT_EQ(decision.id, c.id) << c.what;
        EXPECT_EQ(decision.settled, c.settled) << c.what;
    }
}

TEST(CategoryFolders, SortsIntoTheDesktopsFoldersOrNamedSubfolders) {
    test::Sandbox sandbox;
    const std::string home = sandbox.path("home");
    // Videos and music are named; pictures is switched off (the home
    // folder); documents is not there at all.
    test::writeFile(sandbox.path("config/user-dirs.dirs"),
                    "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                    "XDG_MUSIC_DIR=\"/srv/Musik\"\n"
                    "XDG_PICTURES_DIR=\"$HOME/\"\n");
    CategoryList list = CategoryList::builtIns();
    // A folder set on the category itself outranks everything else, so archives has the same path
    // in both columns below.
    ASSERT_TRUE(list.setFolder("archives", "/srv/archives"));
    const auto work = list.add("Work", {"odt"});
    ASSERT_TRUE(work);
    const std::string downloads = "/data/dl";

    struct Case {
        std::string id;
        std::string unsorted;
        std::string sorted;
    };
    // With sorting on, a folder named by the desktop comes first, with $HOME replaced by the home
    // passed in. Pictures points at the home folder itself, which counts as no folder, so it
    // becomes /data/dl/Pictures like the categories the desktop does not name. "other" gets no
    // subfolder.
    const Case cases[] = {
        {"video", downloads, home + "/Filme"},
        {"music", downloads, "/srv/Musik"},
        {"pictures", downloads, downloads + "/Pictures"},
        {"documents", downloads, downloads + "/Documents"},
        {"archives", "/srv/archives", "/srv/archives"},
        {"torrents", downloads, downloads + "/Torrents"},
        {*work, downloads, downloads + "/Work"},
        {"other", downloads, downloads},
    };
    // The two differ in the flag alone. With it off, a category without a folder of its own goes
    // straight to the download folder, whatever the desktop names.
    const CategoryFolders unsorted(downloads, false, home);
    const CategoryFolders sorted(downloads, true, home);
    for (const Case& c : cases) {
        EXPECT_EQ(unsorted.folderOf(*list.find(c.id)), c.unsorted) << c.id;
        EXPECT_EQ(sorted.folderOf(*list.find(c.id)), c.sorted) << c.id;
    }
    // A renamed category's folder follows its name.
    ASSERT_TRUE(list.rename("pictures", "Fotos"));
    // The same CategoryFolders object is used again: the subfolder comes from the category passed
    // in, so a rename takes effect without building a new one.
    EXPECT_EQ(sorted.folderOf(*list.find("pictures")), downloads + "/Fotos");
}

}  // namespace
}  // namespace vexel
