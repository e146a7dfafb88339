// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

class DownloadHistory;

// The times paused downloads are planned to start at, by gid. The history
// file keeps them, so they hold across restarts of the program and of the
// engine (which keeps its gids in its session); a copy in memory answers
// the scheduler's questions without reading the file.
//
// Thread note: any thread; every call holds m_lock for the copy only.
class StartTimes {
public:
    // `history` outlives the store.
    explicit StartTimes(DownloadHistory& history);
    StartTimes(const StartTimes&) = delete;
    StartTimes& operator=(const StartTimes&) = delete;

    // Reads what the history file holds; call once it is open.
    void load();
    // Replaces an earlier time of the same gid.
    void set(const std::string& gid, std::time_t when);
    void forget(const std::string& gid);

    bool contains(const std::string& gid) const;
    // The first time after `now`; nothing when none is planned.
    std::optional<std::time_t> firstAfter(std::time_t now) const;
    // The gids whose time has come by `now`, earliest first.
    std::vector<std::string> dueBy(std::time_t now) const;

private:
    DownloadHistory& m_history;
    mutable std::mutex m_lock;
    std::map<std::string, std::time_t> m_times;
};

}  // namespace vexel
