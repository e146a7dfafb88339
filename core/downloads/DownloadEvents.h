// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vexel {

class CategorySorter;
class DownloadHistory;
class NotificationQueue;
class RpcClient;
class UserPrompt;

// A download that ended, as the engine announced it.
struct DownloadEvent {
    enum class Kind {
        Finished,
        // A torrent's data is all there; it may seed on, and its end comes
        // as Finished.
        TorrentFinished,
        Failed,
    };

    Kind kind = Kind::Finished;
    std::string gid;
    // Where its data lies (see downloadPath); empty for a failed download.
    std::string path;
};

// Turns the engine's events into download events, one a tick: each is asked
// about once (aria2.tellStatus), kept in the history and shown as a notice
// whose folder action knows the path.
class DownloadEvents {
public:
    DownloadEvents(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications);
    DownloadEvents(const DownloadEvents&) = delete;
    DownloadEvents& operator=(const DownloadEvents&) = delete;

    // Where finished and failed downloads are kept. Set before the ticks start.
    void setHistory(DownloadHistory* history);
    // Moves each finished download into its category's folder before it is
    // kept and shown. Set before the ticks start.
    void setCategorySorter(CategorySorter* sorter);

    // Takes the oldest event waiting and shows it; true while more wait.
    // Thread: the request runner's thread, at the ticker's pace.
    bool showNext();

private:
    // Into the history, then the notice.
    void take(DownloadEvent event);
    // One aria2.tellStatus with what the notice and the history need; null
    // when neither needs anything or the engine did not answer.
    nlohmann::json askStatus(const std::string& gid, bool failed);
    void notify(const DownloadEvent& event);

    RpcClient& m_rpc;
    UserPrompt& m_prompt;
    NotificationQueue& m_notifications;
    DownloadHistory* m_history = nullptr;
    CategorySorter* m_sorter = nullptr;
};

}  // namespace vexel
