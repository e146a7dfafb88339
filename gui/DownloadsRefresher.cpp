// SPDX-License-Identifier: MIT
#include "gui/DownloadsRefresher.h"
#include <thread>

#include <QMetaObject>
#include <QObject>

#include "core/downloads/DownloadFileRemoval.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadRetry.h"
#include "core/rpc/JsonRpc.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

// Runs one worker thread that makes the requests to the engine and posts the answers to the
// context's thread. The public methods only store a wish under m_lock and wake the worker; run()
// takes the wishes one at a time and lets go of the lock while it talks to the engine, so callers
// don't wait for the network. User actions go first, then a removal plan, then new details, then
// the timed refresh. The thread is the last member, so the lock, the flags and the queue exist
// before run() starts.
DownloadsRefresher::DownloadsRefresher(RpcClient& rpc, DownloadHistory* history, QObject* context,
                                       RowsHandler onRows)
    : m_rpc(rpc),
      m_history(history),
      m_context(context),
      m_onRows(std::move(onRows)),
      m_thread([this] { run(); }) {}

DownloadsRefresher::~DownloadsRefresher() {
    {
        const std::lock_guard lock(m_lock);
        // Set under the lock, so it cannot slip in between the worker's check of the flag and its
        // wait, which would leave join() waiting. Actions still queued are not carried out.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DownloadsRefresher::setActive(bool active) {
    {
        const std::lock_guard lock(m_lock);
        m_refreshNow = active && !m_active;
        m_active = active;
    }
    m_wake.notify_all();
}

void DownloadsRefresher::setDetailsGid(const std::string& gid) {
    {
        const std::lock_guard lock(m_lock);
        m_detailsNow = !gid.empty() && gid != m_detailsGid;
        m_detailsGid = gid;
    }
    m_wake.notify_all();
}

void DownloadsRefresher::request(DownloadAction action, const DownloadRow& row) {
    {
        const std::lock_guard lock(m_lock);
        // The row is copied, so the action keeps its gid, state and paths even after a refresh has
        // replaced the list.
        m_pending.push_back({action, row});
    }
    m_wake.notify_all();
}

void DownloadsRefresher::requestRemovalPlan(std::vector<DownloadRow> rows) {
    {
        const std::lock_guard lock(m_lock);
        // One slot, not a queue: a newer request replaces one the worker has not taken yet.
        m_planRows = std::move(rows);
    }
    m_wake.notify_all();
}

void DownloadsRefresher::run() {
    auto nextRefresh = std::chrono::steady_clock::now();
    // Held at each check of the shared state and released only around engine calls and while
    // waiting.
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (!m_pending.empty()) {
            // Copied out before the unlock, as request() may change the queue while the action
            // runs.
            const Pending pending = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            if (!perform(pending) && m_onFailed) {
                QMetaObject::invokeMethod(
                    m_context,
                    [handler = m_onFailed, action = pending.action, name = pending.row.name] {
                        handler(action, name);
                    },
                    Qt::QueuedConnection);
            }
            lock.lock();
            // Shows the action's effect without waiting for the interval. The loop empties the
            // queue first, so three quick pauses are followed by one refresh, not three.
            m_refreshNow = true;
            continue;
        }
        if (m_planRows) {
            const std::vector<DownloadRow> rows = std::move(*m_planRows);
            // Moving from the optional leaves it engaged, so without the reset the loop would take
            // an emptied plan request again.
            m_planRows.reset();
            lock.unlock();
            sendRemovalPlan(rows);
            lock.lock();
            continue;
        }
        if (m_active && m_detailsNow) {
            // Cleared before the unlock: a gid set during the fetch raises the flag again and gets
            // its own fetch. While inactive the flag just waits.
            m_detailsNow = false;
            const std::string gid = m_detailsGid;
            lock.unlock();
            fetchDetails(gid);
            lock.lock();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_active && (m_refreshNow || now >= nextRefresh)) {
            m_refreshNow = false;
            const std::string gid = m_detailsGid;
            lock.unlock();
            refresh();
            if (!gid.empty()) {
                fetchDetails(gid);
            }
            // Counted from the answer: a slow engine gets a pause between
            // refreshes and the status poll gets its turn at the client.
            nextRefresh = std::chrono::steady_clock::now() + kInterval;
            lock.lock();
            continue;
        }
        if (m_active) {
            // An early or stray wake does no harm, as the loop checks everything again. While
            // inactive the wait has no time limit, so an idle worker uses no processor time.
            m_wake.wait_until(lock, nextRefresh);
        } else {
            m_wake.wait(lock);
        }
    }
}

bool DownloadsRefresher::perform(const Pending& pending) {
    const DownloadRow& row = pending.row;
    switch (pending.action) {
        case DownloadAction::Pause:
            return m_rpc.pause(row.gid);
        case DownloadAction::Resume:
            return m_rpc.unpause(row.gid);
        case DownloadAction::Remove:
            if (!isStopped(row.state)) {
                // Saved at once: a crash right after must not bring it back.
                return m_rpc.remove(row.gid) && m_rpc.saveSession();
            }
            // Else the history would bring the row straight back.
            forget(row);
            return true;
        case DownloadAction::RemoveWithFiles:
            return removeWithFiles(row);
        case DownloadAction::RemoveFromList:
            // A download that still runs is left alone, and that does not count as a failure.
            if (isStopped(row.state)) {
                forget(row);
            }
            return true;
        case DownloadAction::Retry:
            return retry(row);
        case DownloadAction::MoveUp:
            return m_rpc.changePosition(row.gid, -1);
        case DownloadAction::MoveDown:
            return m_rpc.changePosition(row.gid, 1);
        case DownloadAction::PauseAll:
            return m_rpc.pauseAll();
        case DownloadAction::ResumeAll:
            return m_rpc.unpauseAll();
    }
    return false;
}

bool DownloadsRefresher::removeWithFiles(const DownloadRow& row) {
    const DownloadFileRemoval removal = fileRemoval();
    // Worked out while the engine still knows the download's files.
    const RemovalPlan plan = removalPlan(removal, row);
    if (!isStopped(row.state)) {
        // A refusal ends it here, before the history entry or any file has been touched.
        if (!m_rpc.remove(row.gid)) {
            return false;
        }
        // The engine closes the files only once it has stopped the download.
        awaitStopped(row.gid);
        m_rpc.saveSession();
    }
    forget(row);
    // Comes last and works from the plan made at the start, since forget() has by now dropped the
    // engine's record of the download.
    removal.remove(row.dir, plan);
    return true;
}

DownloadFileRemoval DownloadsRefresher::fileRemoval() const {
    // The folders are asked for on each call, so a changed setting counts from the next removal
    // on. Without a source the list is empty.
    return DownloadFileRemoval(m_folders ? m_folders() : std::vector<std::string>());
}

RemovalPlan DownloadsRefresher::removalPlan(const DownloadFileRemoval& removal,
                                            const DownloadRow& row) {
    std::vector<DownloadFile> files;
    // Rows from the history are ones the engine no longer lists, so it is not asked about them.
    if (!row.fromHistory) {
        const nlohmann::json result = m_rpc.multicall(nlohmann::json::array(
            {JsonRpc::call("aria2.getFiles", nlohmann::json::array({row.gid}))}));
        if (const nlohmann::json* answer = JsonRpc::multicallValue(result, 0)) {
            files = DownloadDetails::filesOf(*answer);
        }
    }
    // With no list from the engine, the one path the row itself carries stands in for it; a row
    // without a path gives an empty list.
    if (files.empty() && !row.filePath.empty()) {
        DownloadFile file;
        file.path = row.filePath;
        file.completedLength = row.completedLength;
        files.push_back(std::move(file));
    }
    return removal.plan(row.dir, files, row.state == DownloadState::Complete);
}

void DownloadsRefresher::sendRemovalPlan(const std::vector<DownloadRow>& rows) {
    if (!m_onPlan) {
        return;
    }
    const DownloadFileRemoval removal = fileRemoval();
    RemovalPlan plan;
    for (const DownloadRow& row : rows) {
        RemovalPlan one = removalPlan(removal, row);
        // The plans of several downloads are joined into one, so the handler is called once for
        // the whole selection. It is the same calculation removeWithFiles() acts on.
        plan.doomed.insert(plan.doomed.end(), one.doomed.begin(), one.doomed.end());
        plan.kept.insert(plan.kept.end(), one.kept.begin(), one.kept.end());
    }
    // Thread note: the handler runs later on the context's thread.
    QMetaObject::invokeMethod(
        m_context,
        [handler = m_onPlan, plan = std::move(plan)]() mutable { handler(std::move(plan)); },
        Qt::QueuedConnection);
}

void DownloadsRefresher::awaitStopped(const std::string& gid) {
    constexpr auto kStep = std::chrono::milliseconds(100);
    constexpr int kSteps = 50;
    for (int step = 0; step < kSteps; ++step) {
        const nlohmann::json status = m_rpc.tellStatus(gid, {"status"});
        // An answer that is not an object means there is no status left to wait for. Otherwise it
        // asks up to 50 times with 100 ms between, about five seconds plus the time of the calls.
        if (!status.is_object() || status.value("status", std::string()) == "removed") {
            return;
        }
        std::this_thread::sleep_for(kStep);
    }
}

bool DownloadsRefresher::retry(const DownloadRow& row) {
    const std::optional<RetryPlan> plan = retryPlan(row);
    if (!plan) {
        return false;
    }
    const nlohmann::json added =
        m_rpc.multicall(nlohmann::json::array({DownloadRetry::addCall(*plan)}));
    // The old entry is forgotten only after the engine has accepted the new one, so a refused
    // retry leaves the failed download in the list.
    if (JsonRpc::multicallValue(added, 0) == nullptr) {
        return false;
    }
    forget(row);
    return m_rpc.saveSession();
}

std::optional<RetryPlan> DownloadsRefresher::retryPlan(const DownloadRow& row) {
    if (!row.fromHistory) {
        return DownloadRetry::planOf(m_rpc.multicall(DownloadRetry::askCalls(row.gid)));
    }
    // The engine has forgotten its options: the link goes again to the same
    // folder.
    if (row.link.empty()) {
        // Without a link there is nothing to add; retry() then returns false and the failure
        // handler is told.
        return std::nullopt;
    }
    RetryPlan plan;
    plan.links.push_back(row.link);
    if (!row.dir.empty()) {
        plan.options["dir"] = row.dir;
    }
    return plan;
}

void DownloadsRefresher::forget(const DownloadRow& row) {
    // The history is optional and may be null. Both places are cleared, because refresh() joins
    // them and a row left in either would show again.
    if (m_history != nullptr) {
        m_history->remove(row.gid);
    }
    if (!row.fromHistory) {
        m_rpc.removeDownloadResult(row.gid);
    }
}

void DownloadsRefresher::refresh() {
    const nlohmann::json result = m_rpc.multicall(DownloadsModelRows::refreshCalls());
    if (result.is_null()) {
        // No answer posts nothing, so the window keeps the rows it has instead of going empty.
        return;
    }
    std::vector<DownloadRow> rows = DownloadsModelRows::fromMulticall(result);
    if (m_history != nullptr) {
        DownloadsModelRows::appendHistory(rows, m_history->entries());
    }
    // Thread note: the handler runs later on the context's thread; the call
    // is dropped when the context is gone by then.
    QMetaObject::invokeMethod(
        m_context,
        [handler = m_onRows, rows = std::move(rows)]() mutable { handler(std::move(rows)); },
        Qt::QueuedConnection);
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
