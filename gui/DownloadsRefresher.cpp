// SPDX-License-Identifier: MIT
#include "gui/DownloadsRefresher.h"

#include <QMetaObject>
#include <QObject>

#include "core/downloads/DownloadHistory.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

// A stopped download is only a result left in the engine's list.
bool isStopped(DownloadState state) {
    return state == DownloadState::Complete || state == DownloadState::Error ||
           state == DownloadState::Removed;
}

}  // namespace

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

void DownloadsRefresher::request(DownloadAction action, const DownloadRow& row) {
    {
        const std::lock_guard lock(m_lock);
        m_pending.push_back({action, row.gid, row.state, row.fromHistory});
    }
    m_wake.notify_all();
}

void DownloadsRefresher::run() {
    auto nextRefresh = std::chrono::steady_clock::now();
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (!m_pending.empty()) {
            const Pending pending = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            perform(pending);
            lock.lock();
            m_refreshNow = true;
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_active && (m_refreshNow || now >= nextRefresh)) {
            m_refreshNow = false;
            lock.unlock();
            refresh();
            // Counted from the answer: a slow engine gets a pause between
            // refreshes and the status poll gets its turn at the client.
            nextRefresh = std::chrono::steady_clock::now() + kInterval;
            lock.lock();
            continue;
        }
        if (m_active) {
            m_wake.wait_until(lock, nextRefresh);
        } else {
            m_wake.wait(lock);
        }
    }
}

void DownloadsRefresher::perform(const Pending& pending) {
    switch (pending.action) {
        case DownloadAction::Pause:
            m_rpc.pause(pending.gid);
            return;
        case DownloadAction::Resume:
            m_rpc.unpause(pending.gid);
            return;
        case DownloadAction::Remove:
            if (!isStopped(pending.state)) {
                // Saved at once: a crash right after must not bring it back.
                if (m_rpc.remove(pending.gid)) {
                    m_rpc.saveSession();
                }
                return;
            }
            // Else the history would bring the row straight back.
            forget(pending);
            return;
        case DownloadAction::RemoveFromList:
            if (isStopped(pending.state)) {
                forget(pending);
            }
            return;
    }
}

void DownloadsRefresher::forget(const Pending& pending) {
    if (m_history != nullptr) {
        m_history->remove(pending.gid);
    }
    if (!pending.fromHistory) {
        m_rpc.removeDownloadResult(pending.gid);
    }
}

void DownloadsRefresher::refresh() {
    const nlohmann::json result = m_rpc.multicall(DownloadsModelRows::refreshCalls());
    if (result.is_null()) {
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

}  // namespace vexel
