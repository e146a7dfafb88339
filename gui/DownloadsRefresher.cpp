// SPDX-License-Identifier: MIT
#include "gui/DownloadsRefresher.h"
#include <string_view>
#include <unordered_set>

#include <QMetaObject>
#include <QObject>

#include "core/downloads/DownloadHistory.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

// Polls the engine and the history on a worker thread and hands the results to handlers on the
// context's thread as queued calls. Other threads leave their wishes under m_lock and wake run(),
// which takes them in a fixed order: actions, removal plan, speed limits, new details, then the
// timed refresh. The lock is released during each engine call, so callers never wait for the
// engine. What refresh() and its helpers remember between rounds is used on the worker without the
// lock.
DownloadsRefresher::DownloadsRefresher(RpcClient& rpc, DownloadHistory* history, QObject* context,
                                       RowsHandler onRows)
    : m_rpc(rpc),
      m_history(history),
      m_actions(rpc, history),
      m_context(context),
      m_onRows(std::move(onRows)),
      m_thread([this] { run(); }) {}

// The flag is set under the lock so the worker cannot miss it between its test and its wait.
// join() waits for a call in progress; requests still queued are dropped, since run() tests m_stop
// first.
DownloadsRefresher::~DownloadsRefresher() {
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DownloadsRefresher::setActive(bool active) {
    {
        const std::lock_guard lock(m_lock);
        // Compares with the old m_active, so it has to come before the new value is stored.
        m_refreshNow = active && !m_active;
        m_active = active;
    }
    m_wake.notify_all();
}

void DownloadsRefresher::setDetailsGid(const std::string& gid) {
    {
        const std::lock_guard lock(m_lock);
        // A newly chosen download gets its details without waiting for the next refresh. An empty
        // gid asks for nothing, and refreshes then fetch no details either.
        m_detailsNow = !gid.empty() && gid != m_detailsGid;
        m_detailsGid = gid;
    }
    m_wake.notify_all();
}

void DownloadsRefresher::request(DownloadAction action, const DownloadRow& row,
                                 const DownloadChange& change) {
    {
        const std::lock_guard lock(m_lock);
        // Actions queue up and run in the order they came, unlike the plan and the limits below,
        // which keep one request each.
        m_pending.push_back({action, row, change});
    }
    m_wake.notify_all();
}

void DownloadsRefresher::requestRemovalPlan(std::vector<DownloadRow> rows) {
    {
        const std::lock_guard lock(m_lock);
        // A second request made before the worker takes the first replaces it.
        m_planRows = std::move(rows);
    }
    m_wake.notify_all();
}

void DownloadsRefresher::requestSpeedLimits(const std::string& gid) {
    {
        const std::lock_guard lock(m_lock);
        m_limitsGid = gid;
    }
    m_wake.notify_all();
}

void DownloadsRefresher::run() {
    auto nextRefresh = std::chrono::steady_clock::now();
    // Held at the top of every round. Each branch unlocks for its slow work, locks again and
    // starts over, so a waiting action goes ahead of everything else.
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (!m_pending.empty()) {
            // Taken out before unlocking, as request() may add to the queue during the call.
            const Pending pending = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            if (!m_actions.perform(pending.action, pending.row, pending.change) && m_onFailed) {
                QMetaObject::invokeMethod(
                    m_context,
                    [handler = m_onFailed, action = pending.action, name = pending.row.name] {
                        handler(action, name);
                    },
                    Qt::QueuedConnection);
            }
            lock.lock();
            // Set after a failed action too, so the list shows what the engine really did. Actions
            // still queued run first, and one refresh then covers them all.
            m_refreshNow = true;
            continue;
        }
        if (m_planRows) {
            const std::vector<DownloadRow> rows = std::move(*m_planRows);
            // A moved-from optional still holds a value; without the reset this branch would run
            // again every round.
            m_planRows.reset();
            lock.unlock();
            sendRemovalPlan(rows);
            lock.lock();
            continue;
        }
        if (m_limitsGid) {
            const std::string gid = std::move(*m_limitsGid);
            m_limitsGid.reset();
            lock.unlock();
            sendSpeedLimits(gid);
            lock.lock();
            continue;
        }
        if (m_active && m_detailsNow) {
            // Cleared before unlocking, so a gid set during the fetch raises the flag again and is
            // not lost.
            m_detailsNow = false;
            const std::string gid = m_detailsGid;
            lock.unlock();
            fetchDetails(gid);
            lock.lock();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_active && (m_refreshNow || now >= nextRefresh)) {
            // A refresh asked for, unlike a timed one, reads all lists and reports even when
            // nothing changed.
            const bool everything = m_refreshNow;
            m_refreshNow = false;
            const std::string gid = m_detailsGid;
            lock.unlock();
            refresh(everything);
            if (!gid.empty()) {
                fetchDetails(gid);
            }
            // Counted from the answer: a slow engine gets a pause between
            // refreshes and the status poll gets its turn at the client.
            nextRefresh = std::chrono::steady_clock::now() + kInterval;
            lock.lock();
            continue;
        }
        // While inactive there is no time limit: requests still wake the worker and are carried
        // out, but refreshes and details wait. A wake without cause is harmless, as the loop tests
        // everything again.
        if (m_active) {
            m_wake.wait_until(lock, nextRefresh);
        } else {
            m_wake.wait(lock);
        }
    }
}

void DownloadsRefresher::sendRemovalPlan(const std::vector<DownloadRow>& rows) {
    // Tested first, so the plan is not worked out when nobody takes it.
    if (!m_onPlan) {
        return;
    }
    RemovalPlan plan = m_actions.removalPlan(rows);
    // Thread note: the handler runs later on the context's thread.
    QMetaObject::invokeMethod(
        m_context,
        [handler = m_onPlan, plan = std::move(plan)]() mutable { handler(std::move(plan)); },
        Qt::QueuedConnection);
}

void DownloadsRefresher::sendSpeedLimits(const std::string& gid) {
    if (!m_onLimits) {
        return;
    }
    // Thread note: the handler runs later on the context's thread.
    QMetaObject::invokeMethod(
        m_context, [handler = m_onLimits, limits = m_actions.speedLimits(gid)] { handler(limits); },
        Qt::QueuedConnection);
}

namespace {

// The engine's counts that move when a download starts, pauses, stops,
// completes, fails or is removed.
nlohmann::json countsOf(const nlohmann::json& answer) {
    // Expects the stat object as the sole or first item of an array in second place, as in [[...],
    // [{...}]]. Any other shape gives null, which makes refresh() read the lists.
    if (!answer.is_array() || answer.size() < 2 || !answer[1].is_array() || answer[1].empty() ||
        !answer[1].front().is_object()) {
        return {};
    }
    const nlohmann::json& stat = answer[1].front();
    nlohmann::json counts = nlohmann::json::object();
    for (const char* key : {"numActive", "numWaiting", "numStopped", "numStoppedTotal"}) {
        // A missing key counts as an empty text, so two answers lacking it still compare equal.
        counts[key] = stat.value(key, "");
    }
    return counts;
}

}  // namespace

// The active downloads are asked for every time; the longer lists are reused from m_listed until a
// count moves, their interval runs out or everything is wanted.
void DownloadsRefresher::refresh(bool everything) {
    const nlohmann::json answer = m_rpc.multicall(DownloadsModelRows::activeCalls());
    if (answer.is_null()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    nlohmann::json counts = countsOf(answer);
    const bool listsAsked =
        everything || counts.is_null() || counts != m_counts || now >= m_listsDue;
    if (listsAsked) {
        const nlohmann::json lists = m_rpc.multicall(DownloadsModelRows::listCalls());
        // Leaves before m_counts is stored, so counts that moved still differ next time and the
        // lists are asked for again.
        if (lists.is_null()) {
            return;
        }
        m_listed = DownloadsModelRows::fromMulticall(lists);
        m_counts = std::move(counts);
        m_listsDue = now + kListsInterval;
    }
    DownloadsUpdate update;
    update.rows = DownloadsModelRows::fromMulticall(answer);
    // Between the two answers a download may have moved from one list to
    // the other: the active list is the newer.
    std::unordered_set<std::string_view> active;
    for (const DownloadRow& row : update.rows) {
        active.insert(row.gid);
    }
    for (const DownloadRow& row : m_listed) {
        if (active.count(row.gid) == 0) {
            update.rows.push_back(row);
        }
    }
    // Filled in before the comparison with m_sent, so a changed category alone is reported as
    // well.
    readCategories(update.rows, listsAsked);
    readHistory(update);
    // New history entries always go out: readHistory() has already moved past them and would not
    // read them a second time.
    if (!everything && update.rows == m_sent && update.history.empty() && !update.historyReset) {
        return;
    }
    // Copied here because the update itself is moved into the queued call.
    m_sent = update.rows;
    // Thread note: the handler runs later on the context's thread; the call
    // is dropped when the context is gone by then.
    QMetaObject::invokeMethod(
        m_context,
        [handler = m_onRows, update = std::move(update)]() mutable { handler(std::move(update)); },
        Qt::QueuedConnection);
}

void DownloadsRefresher::readHistory(DownloadsUpdate& update) {
    if (m_history == nullptr) {
        return;
    }
    // Read before the entries: a removal that slips in between leaves an older number here, and
    // the next round reads everything again.
    const std::uint64_t removals = m_history->removals();
    // Reading on from the last rowid finds additions but no removals, so a changed removal count
    // means a full read from 0. Otherwise, after rowid 40, just the later entries are read.
    const bool whole = !m_historyRead || removals != m_historyRemovals;
    DownloadHistory::Read read = m_history->entriesAfter(whole ? 0 : m_historyRowid);
    m_historyRead = true;
    m_historyRemovals = removals;
    m_historyRowid = read.lastRowid;
    update.historyReset = whole;
    update.history = std::move(read.entries);
}

void DownloadsRefresher::readCategories(std::vector<DownloadRow>& rows, bool listsAsked) {
    if (m_history == nullptr) {
        return;
    }
    // A category changes when a download is added, ends or is changed by
    // the user, and each of those asks the lists again; in between only a
    // download not seen before needs its own.
    std::vector<std::string> unknown;
    for (const DownloadRow& row : rows) {
        if (listsAsked || m_categories.count(row.gid) == 0) {
            unknown.push_back(row.gid);
        }
    }
    if (listsAsked) {
        // Starts over after the lists were asked, which also forgets downloads that are gone.
        m_categories.clear();
    }
    if (!unknown.empty()) {
        std::unordered_map<std::string, std::string> found = m_history->categories(unknown);
        for (std::string& gid : unknown) {
            const auto it = found.find(gid);
            // A download without a category is kept with an empty one, so it is not looked up
            // again on every refresh.
            m_categories[std::move(gid)] = it == found.end() ? std::string() : it->second;
        }
    }
    for (DownloadRow& row : rows) {
        row.category = m_categories[row.gid];
    }
}

void DownloadsRefresher::fetchDetails(const std::string& gid) {
    if (!m_onDetails) {
        return;
    }
    QMetaObject::invokeMethod(
        m_context,
        [handler = m_onDetails, details = DownloadDetails::fetch(m_rpc, gid)]() mutable {
            handler(std::move(details));
        },
        Qt::QueuedConnection);
}

}  // namespace vexel
