// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/downloads/DownloadActions.h"
#include "core/downloads/DownloadDetails.h"
#include "core/downloads/DownloadFileRemoval.h"
#include "core/downloads/DownloadsModelRows.h"
#include "core/downloads/HistoryEntries.h"

class QObject;

namespace vexel {

class DownloadHistory;
class RpcClient;

// What a refresh brings the window.
struct DownloadsUpdate {
    // Every download the engine lists, in its order.
    std::vector<DownloadRow> rows;
    // History entries, newest first: all of them when `historyReset`, else
    // those written since the last update.
    HistoryEntries history;
    bool historyReset = false;
};

// Asks the engine for the downloads list about once a second while it is
// active, and nothing while it is not. Every engine request, the user's
// actions included, runs on its own thread, so a slow engine never blocks
// the window; the rows are handed to `onRows` on the thread of `context`,
// and only when something changed. The user's actions are DownloadActions,
// queued here for that thread.
//
// A refresh costs what changes, not what exists: every second the engine's
// active downloads and its counts; the waiting and stopped lists only when
// the counts moved, after an action of ours, and every kListsInterval as a
// safety net (a waiting download paused by another client changes no
// count). With a history, it is read whole once, then only the entries
// written since (past a rowid), whole again only after a removal; it too is
// read only while active.
class DownloadsRefresher {
public:
    using RowsHandler = std::function<void(DownloadsUpdate)>;
    // Told, on the context's thread, of an action the engine refused.
    using FailureHandler = std::function<void(DownloadAction, const std::string& name)>;
    // Gets the files and peers of the download setDetailsGid() names.
    using DetailsHandler = std::function<void(DownloadDetails)>;
    // Gets what deleting the files of the downloads requestRemovalPlan()
    // named would do.
    using PlanHandler = std::function<void(RemovalPlan)>;
    // Gets the limits of the download requestSpeedLimits() named; nothing
    // when the engine does not know it.
    using LimitsHandler = std::function<void(std::optional<SpeedLimits>)>;
    // Thread note: called on the refresher's thread.
    using FoldersSource = DownloadActions::FoldersSource;
    static constexpr std::chrono::milliseconds kInterval{1000};
    static constexpr std::chrono::milliseconds kListsInterval{10000};

    DownloadsRefresher(RpcClient& rpc, DownloadHistory* history, QObject* context,
                       RowsHandler onRows);
    // Joins the thread; a request in flight is finished first.
    ~DownloadsRefresher();
    DownloadsRefresher(const DownloadsRefresher&) = delete;
    DownloadsRefresher& operator=(const DownloadsRefresher&) = delete;

    // Active: refresh now and then every interval. Inactive: no requests.
    void setActive(bool active);
    // Queued for the refresh thread, followed by a refresh. PauseAll and
    // ResumeAll take no row; ChangeCategory and LimitSpeed take a change.
    void request(DownloadAction action, const DownloadRow& row = {},
                 const DownloadChange& change = {});
    // Set before the first request.
    void setFailureHandler(FailureHandler onFailed) { m_onFailed = std::move(onFailed); }
    void setDetailsHandler(DetailsHandler onDetails) { m_onDetails = std::move(onDetails); }
    void setPlanHandler(PlanHandler onPlan) { m_onPlan = std::move(onPlan); }
    void setLimitsHandler(LimitsHandler onLimits) { m_onLimits = std::move(onLimits); }
    void setDownloadFolders(FoldersSource folders) {
        m_actions.setDownloadFolders(std::move(folders));
    }
    // Works out, on the refresh thread, which files of `rows` a removal with
    // files would delete and which it would leave; the plan goes to the
    // plan handler.
    void requestRemovalPlan(std::vector<DownloadRow> rows);
    // Reads, on the refresh thread, the speed limits of `gid` for the
    // limits handler.
    void requestSpeedLimits(const std::string& gid);
    // The download whose files and peers every refresh asks for too, and a
    // new one at once; empty for none.
    void setDetailsGid(const std::string& gid);

private:
    struct Pending {
        DownloadAction action;
        DownloadRow row;
        DownloadChange change;
    };

    void run();
    void sendRemovalPlan(const std::vector<DownloadRow>& rows);
    // `everything`: after showing or an action of ours, the lists are asked
    // again and the rows are sent even when unchanged.
    void refresh(bool everything);
    // The history written since the last read, or all of it when due.
    void readHistory(DownloadsUpdate& update);
    // The rows' categories from the history: of every row when the lists
    // were asked again, else only of the gids not seen before.
    void readCategories(std::vector<DownloadRow>& rows, bool listsAsked);
    void sendSpeedLimits(const std::string& gid);
    void fetchDetails(const std::string& gid);

    RpcClient& m_rpc;
    DownloadHistory* m_history;
    DownloadActions m_actions;
    QObject* m_context;
    RowsHandler m_onRows;
    FailureHandler m_onFailed;
    DetailsHandler m_onDetails;
    PlanHandler m_onPlan;
    LimitsHandler m_onLimits;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_active = false;
    bool m_refreshNow = false;
    std::string m_detailsGid;
    bool m_detailsNow = false;
    bool m_stop = false;
    std::deque<Pending> m_pending;
    std::optional<std::vector<DownloadRow>> m_planRows;
    std::optional<std::string> m_limitsGid;
    // Kept by the refresh thread only.
    std::vector<DownloadRow> m_listed;
    nlohmann::json m_counts;
    std::chrono::steady_clock::time_point m_listsDue{};
    std::vector<DownloadRow> m_sent;
    // The categories of the engine's gids; empty for none kept.
    std::unordered_map<std::string, std::string> m_categories;
    std::int64_t m_historyRowid = 0;
    std::uint64_t m_historyRemovals = 0;
    bool m_historyRead = false;
    std::thread m_thread;
};

}  // namespace vexel
