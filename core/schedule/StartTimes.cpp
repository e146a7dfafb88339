// SPDX-License-Identifier: MIT
#include "core/schedule/StartTimes.h"
#include <algorithm>
#include <utility>

#include "core/downloads/DownloadHistory.h"

namespace vexel {

// Keeps the planned start times in the history and in a map that answers the queries. load() fills
// the map from the history; set() and forget() change the history first and then the map. The
// history calls are made without m_lock held, so a query does not wait for them.
StartTimes::StartTimes(DownloadHistory& history) : m_history(history) {}

void StartTimes::load() {
    std::map<std::string, std::time_t> times = m_history.startTimes();
    const std::lock_guard lock(m_lock);
    m_times = std::move(times);
}

void StartTimes::set(const std::string& gid, std::time_t when) {
    m_history.setStartTime(gid, when);
    const std::lock_guard lock(m_lock);
    m_times[gid] = when;
}

void StartTimes::forget(const std::string& gid) {
    m_history.forgetStartTime(gid);
    const std::lock_guard lock(m_lock);
    m_times.erase(gid);
}

bool StartTimes::contains(const std::string& gid) const {
    const std::lock_guard lock(m_lock);
    return m_times.contains(gid);
}

std::optional<std::time_t> StartTimes::firstAfter(std::time_t now) const {
    std::optional<std::time_t> first;
    const std::lock_guard lock(m_lock);
    for (const auto& [gid, when] : m_times) {
        // A time equal to now is left out here and counted by dueBy, so each time is either still
        // to come or due, not both.
        if (when > now && (!first || when < *first)) {
            first = when;
        }
    }
    return first;
}

std::vector<std::string> StartTimes::dueBy(std::time_t now) const {
    std::vector<std::pair<std::time_t, std::string>> due;
    {
        const std::lock_guard lock(m_lock);
        for (const auto& [gid, when] : m_times) {
            if (when <= now) {
                due.emplace_back(when, gid);
            }
        }
    }
    // Pairs sort by time and then by gid, so downloads due at the same second come in a fixed
    // order.
    std::sort(due.begin(), due.end());
    std::vector<std::string> gids;
    gids.reserve(due.size());
    for (auto& entry : due) {
        gids.push_back(std::move(entry.second));
    }
    return gids;
}

}  // namespace vexel
