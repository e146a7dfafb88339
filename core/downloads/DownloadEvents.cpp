// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadEvents.h"
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "base/Translator.h"
#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadPath.h"
#include "core/rpc/EngineNotification.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

constexpr int kNoticeTimeoutMs = 3000;

const char* noticeKey(DownloadEvent::Kind kind) {
    switch (kind) {
        case DownloadEvent::Kind::Finished:
            return "download_finished_prompt";
        case DownloadEvent::Kind::TorrentFinished:
            return "bt_download_finished_prompt";
        case DownloadEvent::Kind::Failed:
            return "download_error_prompt";
    }
    return "download_finished_prompt";
}

// The kind of download event an engine event is; nothing for the events that
// end no download.
std::optional<DownloadEvent::Kind> kindOf(EngineEvent event) {
    switch (event) {
        case EngineEvent::DownloadComplete:
            return DownloadEvent::Kind::Finished;
        case EngineEvent::BtDownloadComplete:
            return DownloadEvent::Kind::TorrentFinished;
        case EngineEvent::DownloadError:
            return DownloadEvent::Kind::Failed;
        default:
            return std::nullopt;
    }
}

}  // namespace

DownloadEvents::DownloadEvents(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications)
    : m_rpc(rpc), m_prompt(prompt), m_notifications(notifications) {}

void DownloadEvents::setHistory(DownloadHistory* history) {
    m_history = history;
}

void DownloadEvents::setCategorySorter(CategorySorter* sorter) {
    m_sorter = sorter;
}

bool DownloadEvents::showNext() {
    const std::optional<EngineNotification> next = m_notifications.takeNextWithNotification();
    if (next) {
        if (const std::optional<DownloadEvent::Kind> kind = kindOf(next->event)) {
            take({*kind, next->gid, {}});
        }
    }
    return m_notifications.size() > 0;
}

void DownloadEvents::take(DownloadEvent event) {
    const bool failed = event.kind == DownloadEvent::Kind::Failed;
    nlohmann::json status = askStatus(event.gid, failed);
    // Moved before it is kept and shown, so both name where the file is; a
    // torrent gets its category as its data is whole, and is never moved.
    if (m_sorter != nullptr && !failed) {
        status = m_sorter->place(status);
    }
    // A torrent still seeding is not stored; its end comes as another event.
    if (m_history != nullptr && status.is_object()) {
        m_history->recordStatus(status);
    }
    if (!failed) {
        event.path = downloadPath(status);
    }
    notify(event);
}

nlohmann::json DownloadEvents::askStatus(const std::string& gid, bool failed) {
    // The event names only the gid: the folder action needs the path, and the
    // history what the download was. A failure without a history needs neither.
    if (m_history == nullptr && failed) {
        return nullptr;
    }
    std::vector<std::string> keys = downloadPathKeys();
    const auto addKeys = [&keys](const std::vector<std::string>& more) {
        for (const auto& key : more) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
    };
    if (m_history != nullptr) {
        addKeys(DownloadHistory::statusKeys());
    }
    if (m_sorter != nullptr) {
        addKeys(CategorySorter::statusKeys());
    }
    return m_rpc.tellStatus(gid, keys);
}

void DownloadEvents::notify(const DownloadEvent& event) {
    DownloadNotice notice;
    notice.text = translate(noticeKey(event.kind));
    notice.timeoutMs = kNoticeTimeoutMs;
    notice.kind =
        event.kind == DownloadEvent::Kind::Failed ? NoticeKind::Failed : NoticeKind::Finished;
    notice.path = event.path;
    m_prompt.downloadNotice(notice);
}

}  // namespace vexel
