// SPDX-License-Identifier: MIT
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/downloads/DownloadHistory.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::readFile;
using test::writeFile;

DownloadRow finishedRow(const std::string& gid, std::int64_t finishedTime) {
    DownloadRow row;
    row.gid = gid;
    row.name = gid + ".bin";
    row.dir = "/downloads";
    row.state = DownloadState::Complete;
    row.totalLength = 100;
    row.completedLength = 100;
    row.finishedTime = finishedTime;
    return row;
}

std::vector<std::string> gidsOf(const std::vector<DownloadRow>& rows) {
    std::vector<std::string> gids;
    for (const DownloadRow& row : rows) {
        gids.push_back(row.gid);
    }
    return gids;
}

std::vector<std::string> gidsOf(const HistoryEntries& entries) {
    std::vector<std::string> gids;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        gids.emplace_back(entries.gid(i));
    }
    return gids;
}

DownloadRow storedEntry(const std::string& gid, const std::string& dir, const std::string& path) {
    DownloadRow row;
    row.gid = gid;
    row.name = gid + ".iso";
    row.dir = dir;
    row.filePath = path;
    row.link = "https://example.org/" + gid;
    row.state = DownloadState::Complete;
    row.totalLength = 10;
    row.completedLength = 10;
    row.finishedTime = 1700000000;
    return row;
}

// The file as SQLite itself sees it, without DownloadHistory in between.
std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        answer = sqlite3_step(statement) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

class DownloadHistoryTest : public ::testing::Test {
protected:
    test::Sandbox sandbox;
    // In a folder that does not exist yet: open makes it.
    std::string path = sandbox.path("state/vexel/history.sqlite");
};

TEST_F(DownloadHistoryTest, StoresFinishedAndFailedEngineAnswersOnly) {
    const struct {
        const char* what;
        json status;
        bool stored;
        DownloadRow expected;
    } kCases[] = {
        {"complete HTTP download",
         json::parse(R"({"gid":"1111aaaa","status":"complete","totalLength":"70000",
            "completedLength":"70000","dir":"/dl","files":[{"path":"/dl/page.bin",
            "uris":[{"uri":"http://h/page.bin","status":"used"},{"uri":"http://m/page.bin"}]}]})"),
         true,
         {"1111aaaa", "page.bin", "/dl", DownloadState::Complete, 70000, 70000, 0, 0, "", "",
          "/dl/page.bin", "http://h/page.bin"}},
        {"complete torrent, named in bittorrent.info",
         json::parse(R"({"gid":"2222bbbb","status":"complete","totalLength":"90000",
            "completedLength":"90000","dir":"/dl","bittorrent":{"info":{"name":"album"}},
            "files":[{"path":"/dl/album/one.bin","uris":[]},{"path":"/dl/album/two.bin"}]})"),
         true,
         {"2222bbbb", "album", "/dl", DownloadState::Complete, 90000, 90000, 0, 0, "", "",
          "/dl/album/one.bin", ""}},
        {"error with code and message; quotes in names are data, not SQL",
         json::parse(R"({"gid":"3333cccc","status":"error","errorCode":"3",
            "errorMessage":"Resource not found","totalLength":"0","completedLength":"0",
            "dir":"/dl","files":[{"path":"/dl/it's \"x\"; DROP TABLE entries;--",
            "uris":[{"uri":"http://h/x?a='1'"}]}]})"),
         true,
         {"3333cccc", "it's \"x\"; DROP TABLE entries;--", "/dl", DownloadState::Error, 0, 0, 0, 0,
          "3", "Resource not found", "/dl/it's \"x\"; DROP TABLE entries;--", "http://h/x?a='1'"}},
        {"active", json::parse(R"({"gid":"4444dddd","status":"active"})"), false, {}},
        {"removed by the user", json::parse(R"({"gid":"5555eeee","status":"removed"})"), false, {}},
        {"no gid", json::parse(R"({"status":"complete"})"), false, {}},
        {"not an object", json::array({1, 2}), false, {}},
    };
    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    std::int64_t finished = 1700000000;
    std::vector<DownloadRow> expected;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(history.recordStatus(c.status, ++finished), c.stored);
        if (c.stored) {
            expected.insert(expected.begin(), c.expected);
            expected.front().finishedTime = finished;
        }
    }

    const std::vector<DownloadRow> rows = history.entries();
    ASSERT_EQ(gidsOf(rows), gidsOf(expected)) << "newest first, the others left out";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].gid);
        const DownloadRow& e = expected[i];
        EXPECT_EQ(rows[i].name, e.name);
        EXPECT_EQ(rows[i].dir, e.dir);
        EXPECT_EQ(rows[i].state, e.state);
        EXPECT_EQ(rows[i].totalLength, e.totalLength);
        EXPECT_EQ(rows[i].completedLength, e.completedLength);
        EXPECT_EQ(rows[i].errorCode, e.errorCode);
        EXPECT_EQ(rows[i].errorMessage, e.errorMessage);
        EXPECT_EQ(rows[i].filePath, e.filePath);
        EXPECT_EQ(rows[i].link, e.link);
        EXPECT_EQ(rows[i].finishedTime, e.finishedTime);
    }
    // Every member recordStatus reads is one it asks the engine for.
    const std::vector<std::string> keys = DownloadHistory::statusKeys();
    for (const char* key : {"gid", "status", "totalLength", "completedLength", "errorCode",
                            "errorMessage", "dir", "files", "bittorrent"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
}

TEST_F(DownloadHistoryTest, EntriesSurviveReopeningAndARecordAgainReplacesTheOldOne) {
    {
        DownloadHistory history;
        ASSERT_TRUE(history.open(path));
        EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
        ASSERT_TRUE(history.record(finishedRow("old", 100)));
        ASSERT_TRUE(history.record(finishedRow("new", 200)));
        DownloadRow failed = finishedRow("retried", 150);
        failed.state = DownloadState::Error;
        failed.errorCode = "1";
        ASSERT_TRUE(history.record(failed));
        // The same gid later complete: one entry, the new state and time.
        ASSERT_TRUE(history.record(finishedRow("retried", 300)));
        DownloadRow active = finishedRow("running", 400);
        active.state = DownloadState::Active;
        EXPECT_FALSE(history.record(active));
    }
    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    std::vector<DownloadRow> rows = history.entries();
    ASSERT_EQ(gidsOf(rows), (std::vector<std::string>{"retried", "new", "old"}));
    EXPECT_EQ(rows[0].state, DownloadState::Complete);
    EXPECT_EQ(rows[0].errorCode, "");

    EXPECT_TRUE(history.remove("new"));
    EXPECT_FALSE(history.remove("new"));
    EXPECT_FALSE(history.remove("never recorded"));
    history.close();
    EXPECT_FALSE(history.record(finishedRow("closed", 500))) << "a closed history stores nothing";
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(gidsOf(history.entries()), (std::vector<std::string>{"retried", "old"}));
}

TEST_F(DownloadHistoryTest, AReaderPastTheWatermarkSeesNewAndRewrittenEntriesAndRemovals) {
    DownloadHistory history;
    ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
    for (const auto& [gid, finished] : {std::pair{"a", 100}, {"b", 300}, {"c", 200}}) {
        ASSERT_TRUE(history.record(finishedRow(gid, finished)));
    }
    const DownloadHistory::Read whole = history.entriesAfter(0);
    EXPECT_EQ(gidsOf(whole.entries), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(history.entriesAfter(whole.lastRowid).entries.empty());
    EXPECT_EQ(history.entriesAfter(whole.lastRowid).lastRowid, whole.lastRowid);

    // A new entry, and an old one written again (a retried download),
    // newest first; the rest stays behind the watermark.
    ASSERT_TRUE(history.record(finishedRow("d", 150)));
    DownloadRow retried = finishedRow("a", 400);
    retried.name = "again.bin";
    ASSERT_TRUE(history.record(retried));
    const DownloadHistory::Read since = history.entriesAfter(whole.lastRowid);
    EXPECT_EQ(gidsOf(since.entries), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(since.entries.name(0), "again.bin");
    EXPECT_TRUE(history.entriesAfter(since.lastRowid).entries.empty());
    EXPECT_EQ(gidsOf(history.entries()), (std::vector<std::string>{"a", "b", "c", "d"}));

    // A removal moves no watermark; the count tells a reader to start over.
    const std::uint64_t removals = history.removals();
    EXPECT_TRUE(history.remove("a"));
    EXPECT_FALSE(history.remove("a"));
    EXPECT_EQ(history.removals(), removals + 1);
}

TEST_F(DownloadHistoryTest, KeepsWhatTheRetentionSaysOnSettingRecordingAndOpening) {
    constexpr std::int64_t kDay = 24 * 60 * 60;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    struct Case {
        const char* what;
        HistoryRetention retention;
        std::vector<std::string> kept;
    };
    // Entries "a" (newest) to "e" (oldest), one day apart.
    const Case cases[] = {
        {"everything", {0, 0}, {"a", "b", "c", "d", "e"}},
        {"3 days", {3, 0}, {"a", "b", "c"}},
        {"the last 2", {0, 2}, {"a", "b"}},
        {"both, the days stricter", {1, 4}, {"a"}},
        {"both, the count stricter", {10, 3}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(sandbox.path("retention"));
        const std::string file = sandbox.path("retention/history.sqlite");
        {
            DownloadHistory history;
            ASSERT_TRUE(history.open(file));
            int age = 0;
            for (const char* gid : {"a", "b", "c", "d", "e"}) {
                // Half a day inside each day, so a boundary never falls on one.
                ASSERT_TRUE(history.record(finishedRow(gid, now - age * kDay - kDay / 2)));
                ++age;
            }
            const std::uint64_t removals = history.removals();
            history.setRetention(c.retention);
            EXPECT_EQ(gidsOf(history.entries()), c.kept);
            EXPECT_EQ(history.removals() > removals, c.kept.size() < 5);
        }
        if (c.retention.entries == 0) {
            continue;
        }
        // Recording one more keeps the count; so does opening with it set
        // after another program version wrote more.
        DownloadHistory history;
        history.setRetention(c.retention);
        ASSERT_TRUE(history.open(file));
        ASSERT_TRUE(history.record(finishedRow("new", now)));
        std::vector<std::string> kept = c.kept;
        kept.insert(kept.begin(), "new");
        kept.resize(std::min<std::size_t>(kept.size(), c.retention.entries));
        EXPECT_EQ(gidsOf(history.entries()), kept);
    }
}

TEST_F(DownloadHistoryTest, ClearsEverythingOrOneStateInOneStatement) {
    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(history.removeAll(), 0);
    constexpr int kEntries = 4000;
    for (int i = 0; i < kEntries; ++i) {
        DownloadRow row = finishedRow("g" + std::to_string(i), 1000 + i);
        if (i % 4 == 0) {
            row.state = DownloadState::Error;
        }
        ASSERT_TRUE(history.record(row));
    }
    EXPECT_EQ(history.removeAll(DownloadState::Complete), kEntries * 3 / 4);
    const HistoryEntries failed = history.entriesAfter(0).entries;
    ASSERT_EQ(failed.size(), static_cast<std::size_t>(kEntries / 4));
    for (std::size_t i = 0; i < failed.size(); ++i) {
        EXPECT_EQ(failed.state(i), DownloadState::Error);
    }
    const std::uint64_t removals = history.removals();
    EXPECT_EQ(history.removeAll(), kEntries / 4);
    EXPECT_EQ(history.removals(), removals + 1);
    EXPECT_TRUE(history.entries().empty());
}

TEST_F(DownloadHistoryTest, AnUnusableFileIsMovedAsideAndANewOneMade) {
    // A real history whose pages past the header are then overwritten.
    const auto damage = [&] {
        {
            DownloadHistory history;
            ASSERT_TRUE(history.open(path));
            for (int i = 0; i < 300; ++i) {
                history.record(finishedRow("gid" + std::to_string(i), i + 1));
            }
        }
        std::string bytes = readFile(path);
        ASSERT_GT(bytes.size(), 3u * 4096);
        for (std::size_t i = 4096; i < bytes.size(); i += 7) {
            bytes[i] = static_cast<char>(0xA5);
        }
        writeFile(path, bytes);
    };
    const struct {
        const char* what;
        std::function<void()> make;
    } kBroken[] = {
        {"not a database", [&] { writeFile(path, std::string(8192, 'x')); }},
        {"a log and shared memory left beside a file that is not a database",
         [&] {
             writeFile(path, "garbage");
             writeFile(path + "-wal", std::string(5000, 'w'));
             writeFile(path + "-shm", std::string(32768, 's'));
         }},
        {"damaged pages", damage},
    };
    for (const auto& c : kBroken) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(sandbox.path("state"));
        std::filesystem::create_directories(sandbox.path("state/vexel"));
        c.make();
        const std::string brokenBytes = readFile(path);

        DownloadHistory history;
        ASSERT_TRUE(history.open(path));
        EXPECT_EQ(readFile(path + ".broken"), brokenBytes) << "kept for a look";
        EXPECT_TRUE(history.entries().empty());
        EXPECT_TRUE(history.record(finishedRow("fresh", 1)));
        EXPECT_EQ(gidsOf(history.entries()), std::vector<std::string>{"fresh"});
        EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    }

    // A FIFO in the file's or its log's place: SQLite would wait on it for good.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(std::string("a FIFO at history.sqlite") + suffix);
        std::filesystem::remove_all(sandbox.path("state"));
        std::filesystem::create_directories(sandbox.path("state/vexel"));
        ASSERT_EQ(::mkfifo((path + suffix).c_str(), 0600), 0);
        DownloadHistory history;
        ASSERT_TRUE(history.open(path));
        EXPECT_TRUE(history.record(finishedRow("fresh", 1)));
        EXPECT_EQ(gidsOf(history.entries()), std::vector<std::string>{"fresh"});
    }

    // A folder that cannot be made: no history, and no call fails hard.
    writeFile(sandbox.path("file"), "x");
    DownloadHistory none;
    EXPECT_FALSE(none.open(sandbox.path("file/history.sqlite")));
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.record(finishedRow("lost", 1)));
    EXPECT_TRUE(none.entries().empty());
    EXPECT_FALSE(none.remove("lost"));
}

// A writer killed at any point leaves a consistent file with every entry
// whose record() had returned.
TEST_F(DownloadHistoryTest, SurvivesAKillDuringWrites) {
    std::set<int> committed;
    int next = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(report[0]);
            DownloadHistory history;
            if (!history.open(path)) {
                ::_exit(2);
            }
            for (int i = next;; ++i) {
                DownloadRow row = finishedRow("gid" + std::to_string(i), i + 1);
                row.name = std::string(static_cast<std::size_t>(i % 3000), 'n');
                if (history.record(row) && ::write(report[1], &i, sizeof i) != sizeof i) {
                    ::_exit(3);
                }
            }
        }
        ::close(report[1]);
        // Killed at a different point of its loop each round.
        const std::size_t killAfter = 200 + static_cast<std::size_t>(round) * 137;
        int value = 0;
        std::size_t seen = 0;
        while (seen < killAfter && ::read(report[0], &value, sizeof value) == sizeof value) {
            committed.insert(value);
            ++seen;
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
        while (::read(report[0], &value, sizeof value) == sizeof value) {
            committed.insert(value);
        }
        ::close(report[0]);
        ASSERT_GE(committed.size(), killAfter);
        next = *committed.rbegin() + 1000;

        EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
        DownloadHistory history;
        ASSERT_TRUE(history.open(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".broken"));
        std::set<int> stored;
        for (const DownloadRow& row : history.entries()) {
            stored.insert(std::stoi(row.gid.substr(3)));
        }
        for (int gid : committed) {
            ASSERT_TRUE(stored.count(gid) == 1) << "lost committed entry gid" << gid;
        }
    }
}

TEST_F(DownloadHistoryTest, KeepsLinksWithoutTheirPasswords) {
    {
        DownloadHistory history;
        ASSERT_TRUE(history.open(path));
        DownloadRow row = finishedRow("ftp", 100);
        row.link = "ftp://user:hunter2secret@127.0.0.1/f.iso";
        ASSERT_TRUE(history.record(row));
        ASSERT_EQ(history.entries().size(), 1u);
        EXPECT_EQ(history.entries()[0].link, "ftp://user@127.0.0.1/f.iso");
    }
    for (const std::string& file : {path, path + "-wal"}) {
        if (std::filesystem::exists(file)) {
            EXPECT_EQ(readFile(file).find("hunter2secret"), std::string::npos) << file;
        }
    }
}

// The tables as the first version of the history made them.
constexpr const char* kFirstSchema =
    "CREATE TABLE entries (gid TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL,"
    " dir TEXT NOT NULL, file_path TEXT NOT NULL, total_length INTEGER NOT NULL,"
    " completed_length INTEGER NOT NULL, state TEXT NOT NULL, error_code TEXT NOT NULL,"
    " error_message TEXT NOT NULL, link TEXT NOT NULL, finished INTEGER NOT NULL);"
    "CREATE INDEX entries_by_finished ON entries(finished);"
    "INSERT INTO entries VALUES ('old1', 'old1.iso', '/dl', '/dl/old1.iso', 10, 10,"
    " 'complete', '', '', 'https://example.org/old1.iso', 1700000000);"
    "PRAGMA user_version=1;";

TEST_F(DownloadHistoryTest, AFileOfTheFirstVersionKeepsItsEntriesAndGainsCategories) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kFirstSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), "3");
    ASSERT_EQ(gidsOf(history.entries()), std::vector<std::string>{"old1"});
    EXPECT_EQ(history.entries()[0].category, "");
    EXPECT_EQ(history.category("old1"), std::nullopt);

    // A running download's category goes into its entry when it ends; the
    // entry then answers for it, also after reopening.
    ASSERT_TRUE(history.setCategory("new1", "other", false));
    ASSERT_TRUE(history.setCategory("new1", "video", true));
    EXPECT_EQ(history.category("new1"), (DownloadHistory::CategoryChoice{"video", true}));
    ASSERT_TRUE(history.record(finishedRow("new1", 1700000100)));
    EXPECT_EQ(pragma(path, "SELECT count(*) FROM categories"), "0");
    history.close();
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), "3");
    const auto entries = history.entries();
    ASSERT_EQ(gidsOf(entries), (std::vector<std::string>{"new1", "old1"}));
    EXPECT_EQ(entries[0].category, "video");
    EXPECT_EQ(history.entriesAfter(0).entries.row(0).category, "video");
    EXPECT_EQ(history.category("new1"), (DownloadHistory::CategoryChoice{"video", true}));

    // Changed after it ended: the entry takes it at once and moves past the
    // watermark, so a reader that keeps the history learns of it.
    const std::int64_t watermark = history.entriesAfter(0).lastRowid;
    ASSERT_TRUE(history.setCategory("new1", "music", true));
    EXPECT_EQ(pragma(path, "SELECT count(*) FROM categories"), "0");
    const DownloadHistory::Read since = history.entriesAfter(watermark);
    ASSERT_EQ(since.entries.size(), 1u);
    EXPECT_EQ(since.entries.category(0), "music");

    // Forgotten with the download, or on its own.
    ASSERT_TRUE(history.setCategory("new2", "music", false));
    history.forgetCategory("new2");
    EXPECT_EQ(history.category("new2"), std::nullopt);
    ASSERT_TRUE(history.remove("new1"));
    EXPECT_EQ(history.category("new1"), std::nullopt);
}

// The tables as the second version made them, with a running download's
// category and a finished entry.
constexpr const char* kSecondSchema =
    "CREATE TABLE entries (gid TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL,"
    " dir TEXT NOT NULL, file_path TEXT NOT NULL, total_length INTEGER NOT NULL,"
    " completed_length INTEGER NOT NULL, state TEXT NOT NULL, error_code TEXT NOT NULL,"
    " error_message TEXT NOT NULL, link TEXT NOT NULL, finished INTEGER NOT NULL,"
    " category TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX entries_by_finished ON entries(finished);"
    "CREATE TABLE categories (gid TEXT PRIMARY KEY NOT NULL, category TEXT NOT NULL,"
    " settled INTEGER NOT NULL);"
    "INSERT INTO entries VALUES ('old1', 'old1.iso', '/dl', '/dl/old1.iso', 10, 10,"
    " 'complete', '', '', 'https://example.org/old1.iso', 1700000000, 'video');"
    "INSERT INTO categories VALUES ('run1', 'music', 1);"
    "PRAGMA user_version=2;";

TEST_F(DownloadHistoryTest, AFileOfTheSecondVersionKeepsWhatItHadAndGainsStartTimes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kSecondSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    DownloadHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), "3");
    EXPECT_EQ(gidsOf(history.entries()), std::vector<std::string>{"old1"});
    EXPECT_EQ(history.category("old1"), (DownloadHistory::CategoryChoice{"video", true}));
    EXPECT_EQ(history.category("run1"), (DownloadHistory::CategoryChoice{"music", true}));
    EXPECT_TRUE(history.startTimes().empty());

    ASSERT_TRUE(history.setStartTime("run1", 1800000000));
    history.close();
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), "3");
    using Times = std::map<std::string, std::time_t>;
    EXPECT_EQ(history.startTimes(), (Times{{"run1", 1800000000}}));
    history.forgetStartTime("run1");
    EXPECT_TRUE(history.startTimes().empty());
}

TEST(HistoryEntries, GiveBackEveryRowAsItCame) {
    DownloadRow failed = storedEntry("failed", "/data", "");
    failed.state = DownloadState::Error;
    failed.errorCode = "3";
    failed.errorMessage = "Resource not found";
    failed.completedLength = 0;
    const std::vector<DownloadRow> rows = {
        storedEntry("plain", "/home/u/Downloads", "/home/u/Downloads/plain.iso"),
        // The same folder: kept once; a path elsewhere, or the name in a
        // sub-folder, is kept as it is.
        storedEntry("moved", "/home/u/Downloads", "/home/u/Downloads/sub/moved.iso"),
        storedEntry("near", "/home/u/Downloads", "/home/u/Downloadsx/near.iso"),
        storedEntry("noDir", "", "/near.iso"),
        storedEntry("ünïcode ✓", "/media/Ü", "/media/Ü/ünïcode ✓.iso"),
        failed,
    };
    HistoryEntries entries;
    for (const DownloadRow& row : rows) {
        entries.append(row);
    }
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        DownloadRow expected = rows[i];
        expected.fromHistory = true;
        EXPECT_EQ(entries.row(i), expected) << rows[i].gid;
        EXPECT_EQ(entries.gid(i), rows[i].gid);
        EXPECT_EQ(entries.name(i), rows[i].name);
        EXPECT_EQ(entries.state(i), rows[i].state);
        const DownloadSortKey key = entries.sortKey(i);
        EXPECT_EQ(key.gid, rows[i].gid);
        EXPECT_EQ(key.completedLength, rows[i].completedLength);
    }
}

TEST(HistoryEntries, NewerEntriesGoInFrontAndReplaceTheirGid) {
    HistoryEntries entries;
    for (const char* gid : {"c", "b", "a"}) {
        entries.append(storedEntry(gid, "/d", std::string("/d/") + gid + ".iso"));
    }
    HistoryEntries newer;
    newer.append(storedEntry("d", "/elsewhere", "/elsewhere/d.iso"));
    DownloadRow again = storedEntry("b", "/d", "/d/b.iso");
    again.state = DownloadState::Error;
    newer.append(again);
    entries.prepend(newer);
    EXPECT_EQ(gidsOf(entries), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(entries.state(1), DownloadState::Error);
    EXPECT_EQ(entries.row(0).dir, "/elsewhere");
    EXPECT_EQ(entries.row(2).filePath, "/d/c.iso");
}

}  // namespace
}  // namespace vexel
