// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadHistory.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include <sqlite3.h>
#include <sys/stat.h>

#include "base/Logger.h"
#include "core/downloads/LinkPassword.h"

namespace vexel {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Bumped when the tables change, so a later version can convert the file.
// 2: entries gained their category, and the categories of downloads not yet
// finished have a table.
// 3: the times paused downloads are planned to start at have a table.
constexpr int kSchemaVersion = 3;

// Every statement says IF NOT EXISTS, so upgrade() can run the whole script at each open: it adds
// what a file lacks and leaves existing tables as they are. For the same reason a new column put
// only in here never reaches a table that already exists; that needs its own ALTER TABLE.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " gid TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL,"
    " dir TEXT NOT NULL,"
    " file_path TEXT NOT NULL,"
    " total_length INTEGER NOT NULL,"
    " completed_length INTEGER NOT NULL,"
    " state TEXT NOT NULL,"
    " error_code TEXT NOT NULL,"
    " error_message TEXT NOT NULL,"
    " link TEXT NOT NULL,"
    " finished INTEGER NOT NULL,"
    " category TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS entries_by_finished ON entries(finished);"
    // A download's category until its entry is written, which then keeps it.
    "CREATE TABLE IF NOT EXISTS categories ("
    " gid TEXT PRIMARY KEY NOT NULL,"
    " category TEXT NOT NULL,"
    " settled INTEGER NOT NULL);"
    // When a paused download starts, in seconds since the epoch.
    "CREATE TABLE IF NOT EXISTS start_times ("
    " gid TEXT PRIMARY KEY NOT NULL,"
    " start INTEGER NOT NULL);";

// A file of version 1 keeps its entries; they have no category.
constexpr const char* kUpgradeFrom1 =
    "ALTER TABLE entries ADD COLUMN category TEXT NOT NULL DEFAULT ''";

// The states an entry may have, and the text each is stored as. Both lookups below read this one
// table, so they cannot disagree. The texts lie in users' files: rename one and the rows written
// before read back as Unknown.
constexpr std::pair<DownloadState, const char*> kStoredStates[] = {
    {DownloadState::Complete, "complete"},
    {DownloadState::Error, "error"},
    {DownloadState::Removed, "removed"},
};

// Gives null for a state that is not stored, such as Unknown; record() and removeAll() take that
// as a reason to do nothing.
const char* stateName(DownloadState state) {
    for (const auto& [stored, name] : kStoredStates) {
        if (stored == state) {
            return name;
        }
    }
    return nullptr;
}

// Text that matches no stored state becomes Unknown instead of failing the read, so one odd row
// does not hide the others.
DownloadState stateOf(const std::string& name) {
    for (const auto& [stored, text] : kStoredStates) {
        if (name == text) {
            return stored;
        }
    }
    return DownloadState::Unknown;
}

// Wall clock seconds, not a steady clock, because the value is written to the file and compared
// with times from later runs.
std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// On failure the error is logged and the returned pointer is empty, so callers test it before they
// bind or step. The statement is finalized when it goes out of scope, which has to happen before
// its connection is closed.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        logLine(std::string("History error(prepare): ") + sqlite3_errmsg(db));
    }
    return Statement(statement, &sqlite3_finalize);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string may be
// passed. The explicit length keeps text with a zero byte in it whole.
void bindText(sqlite3_stmt* statement, int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

// The text is fetched before its byte count: sqlite3_column_text may convert the value, and the
// count has to be that of the converted text. An SQL NULL comes back as an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    if (value == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(value),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Runs a statement that answers one text row (a PRAGMA) and gives that text;
// the error code is left in `error`.
std::string singleText(sqlite3* db, const char* sql, int& error) {
    // `error` is written only when something fails, so the caller must hand it in as SQLITE_OK to
    // tell failure from an empty answer.
    const Statement statement = prepare(db, sql);
    if (!statement) {
        error = sqlite3_errcode(db);
        return {};
    }
    const int rc = sqlite3_step(statement.get());
    // SQLITE_DONE at the first step means the statement gave no row, which is an empty text and
    // not an error.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        error = rc;
        return {};
    }
    return rc == SQLITE_ROW ? columnText(statement.get(), 0) : std::string();
}

// Errors that say the file itself is unusable, so making a new one helps;
// a busy, full or failing disk is not the file's fault.
bool fileIsBroken(int error) {
    // These are primary result codes. If extended codes were turned on for the connection, their
    // values would match none of the cases and a broken file would no longer be replaced.
    switch (error) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

// SQLite opens the file and its log without O_NONBLOCK: a FIFO in either
// place would keep it waiting for good.
bool regularOrMissing(const std::string& path) {
    // stat follows links, so a link to a regular file passes. A missing file passes too, since
    // SQLite will create it; any other stat failure counts as not regular.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? S_ISREG(info.st_mode) : errno == ENOENT;
}

// Failures are ignored, as often there is no log to move. The rename replaces a `.broken` file
// from an earlier time, so only the latest one is kept.
void moveAside(const std::string& path) {
    std::error_code ignored;
    std::filesystem::rename(path, path + ".broken", ignored);
    // A log left beside the old file would be replayed into the new one.
    std::filesystem::rename(path + "-wal", path + ".broken-wal", ignored);
    // The shared memory file is only an index of the log, which SQLite rebuilds, so it is deleted
    // and not kept.
    std::filesystem::remove(path + "-shm", ignored);
}

}  // namespace

DownloadHistory::DownloadHistory() = default;

DownloadHistory::~DownloadHistory() {
    close();
}

// Tries the file, and if the file itself is at fault moves it aside and tries once more with a new
// one. Any connection already open is closed first. After a false return m_db is null, and the
// other methods then answer with empty results, zero or false. The lock is held throughout, so no
// other call sees the state in between.
bool DownloadHistory::open(const std::string& path) {
    const std::lock_guard lock(m_lock);
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    // This has to come before openFile, because SQLite's own open is what would block on a FIFO.
    if (!regularOrMissing(path) || !regularOrMissing(path + "-wal") ||
        !regularOrMissing(path + "-shm")) {
        logLine("History error(open): " + path +
                " or its log is not a regular file; moved aside as " + path + ".broken");
        moveAside(path);
    }
    int error = SQLITE_OK;
    if (openFile(path, error)) {
        return true;
    }
    logLine("History error(open): " + path + ": " + sqlite3_errstr(error));
    // A failure such as a busy database leaves the file where it is, so its entries are there at
    // the next try. If no file exists there is nothing to move, and a second try would fail the
    // same way.
    if (!fileIsBroken(error) || !std::filesystem::exists(path, ignored)) {
        return false;
    }
    logLine("History: moved the unusable file aside as " + path + ".broken");
    moveAside(path);
    if (openFile(path, error)) {
        return true;
    }
    logLine("History error(open): " + path + ": " + sqlite3_errstr(error));
    return false;
}

// Expects the lock to be held and m_db to be null. Each step runs only while `error` is still
// SQLITE_OK, so the first failure is the one the caller gets to judge with fileIsBroken.
bool DownloadHistory::openFile(const std::string& path, int& error) {
    error =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (error == SQLITE_OK) {
        // The window's reads may meet a checkpoint of the worker's writes.
        sqlite3_busy_timeout(m_db, 2000);
        // A file system without shared memory keeps the old journal; that
        // still works, so it is only logged.
        if (singleText(m_db, "PRAGMA journal_mode=WAL", error) != "wal" && error == SQLITE_OK) {
            logLine("History warning(open): no WAL mode for " + path);
        }
    }
    if (error == SQLITE_OK) {
        // In WAL mode a commit survives a crash of the program; only a power
        // loss may take the last ones back.
        singleText(m_db, "PRAGMA synchronous=NORMAL", error);
    }
    // A sound file answers with the single row "ok"; otherwise the first row describes damage,
    // which is reported as SQLITE_CORRUPT so that open() replaces the file. If the check itself
    // could not run, its own code is kept, so a busy file is not mistaken for a damaged one.
    if (error == SQLITE_OK && singleText(m_db, "PRAGMA quick_check", error) != "ok" &&
        error == SQLITE_OK) {
        error = SQLITE_CORRUPT;
    }
    // Only after the check, so that tables are not altered in a file found damaged.
    if (error == SQLITE_OK) {
        error = upgrade();
    }
    if (error != SQLITE_OK) {
        // sqlite3_open_v2 usually hands out a connection even when it fails, so it is closed here
        // on every failure. Closing also rolls back a transaction left open by a failed COMMIT.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Applies limits that were set while the history was closed, and drops what grew too old since
    // the last run.
    prune(now());
    return true;
}

int DownloadHistory::upgrade() {
    // One transaction: a file is of one version or the next, never between.
    int error = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // No transaction has begun, so there is nothing to roll back.
    if (error != SQLITE_OK) {
        return error;
    }
    // A version 1 table stays as it was under CREATE IF NOT EXISTS.
    const std::string version = singleText(m_db, "PRAGMA user_version", error);
    // A new file also reports version 0 but has no entries table, and ALTER TABLE would fail on
    // it; kSchema creates its table with the column already there. A version 1 file has the table
    // without the column and gets it here. The column test alone would not do, since it is false
    // for a missing table too.
    if (error == SQLITE_OK && (version == "0" || version == "1") && !hasCategoryColumn() &&
        tableExists("entries")) {
        error = sqlite3_exec(m_db, kUpgradeFrom1, nullptr, nullptr, nullptr);
    }
    if (error == SQLITE_OK) {
        error = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    }
    // A newer version's file keeps its number: it has what this one needs.
    if (error == SQLITE_OK && std::atoi(version.c_str()) < kSchemaVersion) {
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        error = sqlite3_exec(m_db, setVersion.c_str(), nullptr, nullptr, nullptr);
    }
    if (error != SQLITE_OK) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

bool DownloadHistory::tableExists(const char* table) const {
    const Statement statement =
        prepare(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!statement) {
        return false;
    }
    // SQLITE_STATIC makes no copy; `table` outlives the statement, which ends with this method.
    sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC);
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool DownloadHistory::hasCategoryColumn() const {
    const Statement statement =
        prepare(m_db, "SELECT 1 FROM pragma_table_info('entries') WHERE name = 'category'");
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool DownloadHistory::isOpen() const {
    const std::lock_guard lock(m_lock);
    return m_db != nullptr;
}

void DownloadHistory::close() {
    const std::lock_guard lock(m_lock);
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

// DownloadEvents asks the engine for these keys and passes the answer to recordStatus. A field
// that a new column needs has to be added here, or it is in the answer only when another asker
// happens to name it.
std::vector<std::string> DownloadHistory::statusKeys() {
    return {"gid",          "status", "totalLength", "completedLength", "errorCode",
            "errorMessage", "dir",    "files",       "bittorrent"};
}

bool DownloadHistory::recordStatus(const nlohmann::json& status) {
    return recordStatus(status, now());
}

bool DownloadHistory::recordStatus(const nlohmann::json& status, std::int64_t finishedTime) {
    if (!status.is_object()) {
        return false;
    }
    DownloadRow row = DownloadsModelRows::fromStatus(status);
    // Only an ended download is kept from a status. Removed can be stored as well, but only
    // through record(), so a status with that state is refused here.
    if (row.state != DownloadState::Complete && row.state != DownloadState::Error) {
        return false;
    }
    row.finishedTime = finishedTime;
    return record(row);
}

bool DownloadHistory::record(const DownloadRow& row) {
    const char* state = stateName(row.state);
    if (state == nullptr || row.gid.empty()) {
        return false;
    }
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return false;
    }
    // The category is the first that is not empty: the row's own, then the one set while the
    // download ran, then ''. With an empty row.category and "video" in the categories table, the
    // entry gets "video". The lookup runs inside the insert, so the categories row must not be
    // deleted before it.
    const Statement statement =
        prepare(m_db,
                // A gid written again replaces its row under a new rowid,
                // which readers past a watermark see.
                "INSERT OR REPLACE INTO entries (gid, name, dir, file_path, total_length,"
                " completed_length, state, error_code, error_message, link, finished, category)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, COALESCE(NULLIF(?12, ''),"
                " (SELECT category FROM categories WHERE gid = ?1), ''))");
    if (!statement) {
        return false;
    }
    sqlite3_stmt* insert = statement.get();
    bindText(insert, 1, row.gid);
    bindText(insert, 2, row.name);
    bindText(insert, 3, row.dir);
    bindText(insert, 4, row.filePath);
    sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(row.totalLength));
    sqlite3_bind_int64(insert, 6, static_cast<sqlite3_int64>(row.completedLength));
    // The state names are string literals, so SQLite may keep the pointer without a copy.
    sqlite3_bind_text(insert, 7, state, -1, SQLITE_STATIC);
    bindText(insert, 8, row.errorCode);
    bindText(insert, 9, row.errorMessage);
    // A password in the link stays with the engine, never in this file.
    bindText(insert, 10, withoutPassword(row.link));
    // A finish time of 0 means the caller gave none, and the entry then counts as finished now.
    sqlite3_bind_int64(insert, 11, row.finishedTime != 0 ? row.finishedTime : now());
    bindText(insert, 12, row.category);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        logLine("History error(record): " + row.gid + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    // The entry keeps the category from now on.
    deleteCategory(row.gid);
    // Each new entry may push an old one over the limit. An entry whose own finish time is already
    // past the day limit is dropped again right here, and the result is still true.
    prune(now());
    return true;
}

std::vector<DownloadRow> DownloadHistory::entries() const {
    const HistoryEntries all = entriesAfter(0).entries;
    std::vector<DownloadRow> rows;
    rows.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        rows.push_back(all.row(i));
        rows.back().fromHistory = false;
    }
    return rows;
}

// Reads what was added or rewritten since the watermark `rowid`; 0 reads everything. With 40 given
// and new rows 41 and 43, lastRowid is 43, which is the value to pass next time. Deleted entries
// do not show up here, only in removals(), and a rewritten entry comes again under the same gid.
DownloadHistory::Read DownloadHistory::entriesAfter(std::int64_t rowid) const {
    // lastRowid starts at the given watermark, so a read that finds nothing, or a closed history,
    // leaves the reader where it was.
    Read read{{}, rowid};
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return read;
    }
    // A few new entries are found by rowid and sorted apart; read along the
    // time index, every later read would walk the whole table.
    const std::string sql =
        std::string(
            "SELECT gid, name, dir, file_path, total_length, completed_length, state,"
            " error_code, error_message, link, finished, rowid, category FROM entries") +
        (rowid == 0 ? " ORDER BY finished DESC, rowid DESC"
                    : " WHERE rowid > ?1 ORDER BY +finished DESC, rowid DESC");
    // The plus before `finished` in the later reads keeps SQLite from sorting through the time
    // index, so it goes by rowid instead.
    const Statement statement = prepare(m_db, sql.c_str());
    if (!statement) {
        return read;
    }
    sqlite3_stmt* select = statement.get();
    // The full read has no parameter; the bind then returns a range error, which is ignored.
    sqlite3_bind_int64(select, 1, rowid);
    int rc = SQLITE_ROW;
    // One row at a time into the compact form: a long history never exists
    // as whole rows.
    DownloadRow row;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        row.gid = columnText(select, 0);
        row.name = columnText(select, 1);
        row.dir = columnText(select, 2);
        row.filePath = columnText(select, 3);
        row.totalLength = static_cast<std::uint64_t>(sqlite3_column_int64(select, 4));
        row.completedLength = static_cast<std::uint64_t>(sqlite3_column_int64(select, 5));
        row.state = stateOf(columnText(select, 6));
        row.errorCode = columnText(select, 7);
        row.errorMessage = columnText(select, 8);
        row.link = columnText(select, 9);
        row.finishedTime = sqlite3_column_int64(select, 10);
        // Rows arrive by finish time, not by rowid, so the last row read need not have the highest
        // one.
        read.lastRowid = std::max<std::int64_t>(read.lastRowid, sqlite3_column_int64(select, 11));
        row.category = columnText(select, 12);
        read.entries.append(row);
    }
    // A failed step ends the loop like the end of the rows does; only the code tells them apart.
    // The rows read until then are still returned.
    if (rc != SQLITE_DONE) {
        logLine(std::string("History error(entries): ") + sqlite3_errmsg(m_db));
    }
    return read;
}

bool DownloadHistory::remove(const std::string& gid) {
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return false;
    }
    const Statement statement = prepare(m_db, "DELETE FROM entries WHERE gid = ?1");
    if (!statement) {
        return false;
    }
    bindText(statement.get(), 1, gid);
    // The category goes even when the gid has no entry, while the result says only whether an
    // entry was deleted.
    deleteCategory(gid);
    return runDelete(statement.get(), "remove") > 0;
}

// Updates the entry if the download has one, else notes the category for a download still running.
// `settled` matters only in the second case, as an entry's category always counts as settled.
bool DownloadHistory::setCategory(const std::string& gid, const std::string& id, bool settled) {
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr || gid.empty()) {
        return false;
    }
    // An entry moves past every watermark under a new rowid; the table's
    // row is for a download not yet ended.
    const Statement entry =
        prepare(m_db,
                "UPDATE entries SET category = ?2, rowid = (SELECT MAX(rowid) + 1 FROM entries)"
                " WHERE gid = ?1");
    // Both statements are prepared before either runs, so a failure to prepare leaves the file
    // unchanged.
    const Statement running = prepare(
        m_db, "INSERT OR REPLACE INTO categories (gid, category, settled) VALUES (?1, ?2, ?3)");
    if (!entry || !running) {
        return false;
    }
    bindText(entry.get(), 1, gid);
    bindText(entry.get(), 2, id);
    if (sqlite3_step(entry.get()) != SQLITE_DONE) {
        logLine("History error(category): " + gid + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    // The count is that of the UPDATE just run, so no other write may come in between. With rowids
    // 5 and 9 in the table, the entry at 5 has moved to 10, and a reader whose watermark is 9 gets
    // it at its next read.
    if (sqlite3_changes(m_db) > 0) {
        return true;
    }
    bindText(running.get(), 1, gid);
    bindText(running.get(), 2, id);
    sqlite3_bind_int(running.get(), 3, settled ? 1 : 0);
    if (sqlite3_step(running.get()) != SQLITE_DONE) {
        logLine("History error(category): " + gid + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

std::unordered_map<std::string, std::string> DownloadHistory::categories(
    const std::vector<std::string>& gids) const {
    std::unordered_map<std::string, std::string> found;
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr || gids.empty()) {
        return found;
    }
    // The gids go in as one JSON array: a thousand downloads are one
    // statement, not a thousand.
    const Statement statement =
        prepare(m_db,
                "SELECT c.gid, c.category FROM json_each(?1) AS j JOIN categories AS c"
                " ON c.gid = j.value UNION ALL"
                " SELECT e.gid, e.category FROM json_each(?1) AS j JOIN entries AS e"
                " ON e.gid = j.value WHERE e.category != ''");
    if (!statement) {
        return found;
    }
    // Both halves of the query read the same array through ?1.
    bindText(statement.get(), 1, nlohmann::json(gids).dump());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // emplace keeps the first answer for a gid, so a gid given twice appears once. A gid
        // neither half finds is absent from the map.
        found.emplace(columnText(statement.get(), 0), columnText(statement.get(), 1));
    }
    if (rc != SQLITE_DONE) {
        logLine(std::string("History error(categories): ") + sqlite3_errmsg(m_db));
    }
    return found;
}

// No value means no choice is known. A download noted with an empty id does give a value, so a
// caller can tell "chosen to have none" from "never chosen".
std::optional<DownloadHistory::CategoryChoice> DownloadHistory::category(
    const std::string& gid) const {
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return std::nullopt;
    }
    // An entry's category was settled when the download ended.
    const Statement statement =
        prepare(m_db,
                "SELECT category, settled FROM categories WHERE gid = ?1 UNION ALL"
                " SELECT category, 1 FROM entries WHERE gid = ?1 AND category != '' LIMIT 1");
    if (!statement) {
        return std::nullopt;
    }
    bindText(statement.get(), 1, gid);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return CategoryChoice{columnText(statement.get(), 0),
                          sqlite3_column_int(statement.get(), 1) != 0};
}

void DownloadHistory::forgetCategory(const std::string& gid) {
    const std::lock_guard lock(m_lock);
    if (m_db != nullptr) {
        deleteCategory(gid);
    }
}

// Takes no lock itself: record() and remove() call it while they hold m_lock, and forgetCategory()
// takes the lock for it. m_db must be open. A failure is logged and goes no further.
void DownloadHistory::deleteCategory(const std::string& gid) {
    runForGid("DELETE FROM categories WHERE gid = ?1", gid, "category");
}

// A second time for the same gid replaces the first.
bool DownloadHistory::setStartTime(const std::string& gid, std::time_t when) {
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr || gid.empty()) {
        return false;
    }
    const Statement statement =
        prepare(m_db, "INSERT OR REPLACE INTO start_times (gid, start) VALUES (?1, ?2)");
    if (!statement) {
        return false;
    }
    bindText(statement.get(), 1, gid);
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(when));
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        logLine("History error(start time): " + gid + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

// Gives every planned time, including those already past; the rows stay until forgetStartTime is
// called.
std::map<std::string, std::time_t> DownloadHistory::startTimes() const {
    std::map<std::string, std::time_t> times;
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return times;
    }
    const Statement statement = prepare(m_db, "SELECT gid, start FROM start_times");
    if (!statement) {
        return times;
    }
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        times.emplace(columnText(statement.get(), 0),
                      static_cast<std::time_t>(sqlite3_column_int64(statement.get(), 1)));
    }
    return times;
}

void DownloadHistory::forgetStartTime(const std::string& gid) {
    const std::lock_guard lock(m_lock);
    if (m_db != nullptr) {
        runForGid("DELETE FROM start_times WHERE gid = ?1", gid, "start time");
    }
}

// Needs m_lock held and m_db open. True means the statement ran, even if no row had that gid.
// Unlike runDelete it leaves m_removals alone, since it serves the side tables and not the
// entries; `what` only names the action in the log.
bool DownloadHistory::runForGid(const char* sql, const std::string& gid, const char* what) {
    const Statement statement = prepare(m_db, sql);
    if (!statement) {
        return false;
    }
    bindText(statement.get(), 1, gid);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        logLine(std::string("History error(") + what + "): " + gid + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

// Clears the entries only; categories and start times belong to downloads not yet ended and stay.
int DownloadHistory::removeAll() {
    const std::lock_guard lock(m_lock);
    if (m_db == nullptr) {
        return 0;
    }
    const Statement statement = prepare(m_db, "DELETE FROM entries");
    return statement ? runDelete(statement.get(), "clear") : 0;
}

int DownloadHistory::removeAll(DownloadState state) {
    const char* name = stateName(state);
    const std::lock_guard lock(m_lock);
    // A state without a stored name can have no entries, so nothing is deleted.
    if (m_db == nullptr || name == nullptr) {
        return 0;
    }
    const Statement statement = prepare(m_db, "DELETE FROM entries WHERE state = ?1");
    if (!statement) {
        return 0;
    }
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    return runDelete(statement.get(), "clear");
}

// While the history is closed the limits are only remembered, and open() applies them.
void DownloadHistory::setRetention(HistoryRetention retention) {
    const std::lock_guard lock(m_lock);
    m_retention = retention;
    if (m_db != nullptr) {
        prune(now());
    }
}

void DownloadHistory::prune(std::int64_t now) {
    // The caller holds m_lock with m_db open and no transaction running, because SQLite refuses a
    // BEGIN inside another. Without limits no transaction is begun at all, which keeps record()
    // cheap.
    if (m_retention.keepsEverything()) {
        return;
    }
    // Both in one transaction: a reader sees the history before or after.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logLine(std::string("History error(retention): ") + sqlite3_errmsg(m_db));
        return;
    }
    if (m_retention.days > 0) {
        constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
        const Statement statement = prepare(m_db, "DELETE FROM entries WHERE finished < ?1");
        if (statement) {
            // With 30 days and now at 1700000000, the span is 2592000 seconds and the cutoff
            // 1697408000; an entry finished exactly then stays. The 64-bit kDaySeconds keeps the
            // product from overflowing an int.
            sqlite3_bind_int64(statement.get(), 1, now - m_retention.days * kDaySeconds);
            runDelete(statement.get(), "retention");
        }
    }
    if (m_retention.entries > 0) {
        // Along the time index, newest first, as the list shows them.
        const Statement statement =
            prepare(m_db,
                    "DELETE FROM entries WHERE rowid IN (SELECT rowid FROM entries"
                    " ORDER BY finished DESC, rowid DESC LIMIT -1 OFFSET ?1)");
        if (statement) {
            // With a limit of 100 the subquery skips the 100 newest entries, and LIMIT -1, which
            // means no limit, takes all the rest for deletion. Entries finished in the same second
            // are ranked by rowid, so the choice is a fixed one.
            sqlite3_bind_int64(statement.get(), 1, m_retention.entries);
            runDelete(statement.get(), "retention");
        }
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logLine(std::string("History error(retention): ") + sqlite3_errmsg(m_db));
        // Ends the transaction that the failed COMMIT may have left open; otherwise the next BEGIN
        // would be refused.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// For deletions from the entries table. Each one has to go through here, or readers that hold a
// watermark are not told that entries are gone.
int DownloadHistory::runDelete(sqlite3_stmt* statement, const char* what) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        logLine(std::string("History error(") + what + "): " + sqlite3_errmsg(m_db));
        return 0;
    }
    const int removed = sqlite3_changes(m_db);
    if (removed > 0) {
        // Counts deletions that took something, not rows: clearing 50 entries adds 1. It is needed
        // beside the watermark because SQLite gives out the highest rowid plus one: once the entry
        // at 9 is deleted, the next may be 9 again, and a reader already at 9 would miss it.
        ++m_removals;
    }
    return removed;
}

// A value that differs from the last one seen means entries have gone and a list built from
// earlier reads is out of date. The number itself says nothing about how many.
std::uint64_t DownloadHistory::removals() const {
    const std::lock_guard lock(m_lock);
    return m_removals;
}

}  // namespace vexel
