// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/downloads/DownloadsModelRows.h"
#include "core/downloads/HistoryEntries.h"
#include "core/downloads/HistoryRetention.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vexel {

// Vexel's own record of finished and failed downloads, which the engine
// forgets at every restart: one SQLite file in WAL mode, one row per gid.
// It also keeps each download's category by its gid, which the engine keeps
// in its session across restarts: in a table of its own while the download
// runs, in its entry once it ended. The times downloads are planned to start
// at are kept by gid the same way, in a table of their own. A file of an older version is converted
// when opened and keeps its entries.
// A file SQLite cannot use is moved aside and a new one made; while no file
// could be opened, every call does nothing.
//
// Thread note: the worker thread records, the downloads window's refresh
// thread reads and removes. One connection, and every call holds m_lock for
// its statements only.
class DownloadHistory {
public:
    DownloadHistory();
    ~DownloadHistory();
    DownloadHistory(const DownloadHistory&) = delete;
    DownloadHistory& operator=(const DownloadHistory&) = delete;

    // Opens or creates the file (and its folder); a broken file becomes
    // `path.broken`. False when no usable file could be made.
    bool open(const std::string& path);
    bool isOpen() const;
    void close();

    // The members recordStatus reads, for aria2.tellStatus.
    static std::vector<std::string> statusKeys();
    // Stores a complete or failed download of a tellStatus answer, finished
    // now; other states are not stored.
    bool recordStatus(const nlohmann::json& status);
    bool recordStatus(const nlohmann::json& status, std::int64_t finishedTime);
    // Stores a complete, failed or removed row; a finishedTime of 0 is now.
    bool record(const DownloadRow& row);

    // Entries past a watermark and the watermark after them.
    struct Read {
        HistoryEntries entries;
        std::int64_t lastRowid = 0;
    };

    // Newest first.
    std::vector<DownloadRow> entries() const;
    // The entries written after the one with `rowid` (0: all), newest first.
    // An entry written again moves past every watermark, so a reader that
    // keeps the last one learns of it too.
    Read entriesAfter(std::int64_t rowid) const;
    // Also forgets the gid's category.
    bool remove(const std::string& gid);

    struct CategoryChoice {
        std::string id;
        // See CategoryDecision::settled.
        bool settled = false;

        bool operator==(const CategoryChoice&) const = default;
    };
    // A running download's category; its entry takes it when recorded. An
    // entry already written takes it at once, written again so that readers
    // past a watermark see the change.
    bool setCategory(const std::string& gid, const std::string& id, bool settled);
    // The running download's category, else its entry's; nothing when
    // neither has one.
    std::optional<CategoryChoice> category(const std::string& gid) const;
    // The kept category ids of those of `gids` that have one, running or
    // ended, in one query.
    std::unordered_map<std::string, std::string> categories(
        const std::vector<std::string>& gids) const;
    // Of a running download the engine no longer has.
    void forgetCategory(const std::string& gid);
    // A paused download is to start at `when` (seconds since the epoch);
    // replaces an earlier time.
    bool setStartTime(const std::string& gid, std::time_t when);
    // Every planned start, by gid.
    std::map<std::string, std::time_t> startTimes() const;
    // Started, or gone from the engine.
    void forgetStartTime(const std::string& gid);
    // Removes every entry, or those in `state`, in one statement; gives how
    // many went.
    int removeAll();
    int removeAll(DownloadState state);
    // Kept from now on: what is beyond it goes now and whenever an entry is
    // recorded.
    void setRetention(HistoryRetention retention);
    // Grows with every entry removed: a reader that keeps entries reads them
    // all again when it changed.
    std::uint64_t removals() const;

private:
    bool openFile(const std::string& path, int& error);
    // Brings the tables of any earlier version to this one; an SQLite code.
    int upgrade();
    bool tableExists(const char* table) const;
    bool hasCategoryColumn() const;
    // The callers of these hold m_lock.
    // Steps a prepared DELETE; gives how many rows went, counted as removals.
    int runDelete(sqlite3_stmt* statement, const char* what);
    void deleteCategory(const std::string& gid);
    // Runs a statement whose ?1 is `gid`; logs a failure with `what`.
    bool runForGid(const char* sql, const std::string& gid, const char* what);
    // Applies the retention, with `now` in seconds since the epoch.
    void prune(std::int64_t now);

    mutable std::mutex m_lock;
    sqlite3* m_db = nullptr;
    std::uint64_t m_removals = 0;
    HistoryRetention m_retention;
};

}  // namespace vexel
