// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/downloads/DownloadFileRemoval.h"
#include "core/downloads/DownloadRetry.h"
#include "core/downloads/DownloadSpeedLimits.h"
#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

class DownloadHistory;
class RpcClient;

// What the user asked for one download, or for all of them. RemoveFromList
// forgets a stopped one in the engine and in Vexel's history; RemoveWithFiles
// also deletes its files; Retry adds a failed one again with its links and
// options; MoveUp and MoveDown move a waiting one in the engine's queue.
// ClearFinished forgets the history's finished entries (the engine's are
// forgotten one by one); ClearHistory forgets every entry of the history and
// every stopped download of the engine. Neither touches a file.
// ChangeCategory and LimitSpeed take a DownloadChange.
enum class DownloadAction {
    Pause,
    Resume,
    Remove,
    RemoveWithFiles,
    RemoveFromList,
    Retry,
    MoveUp,
    MoveDown,
    PauseAll,
    ResumeAll,
    ClearFinished,
    ClearHistory,
    ChangeCategory,
    LimitSpeed
};

// What ChangeCategory and LimitSpeed set.
struct DownloadChange {
    // The category's id and its folder (see CategoryFolders).
    std::string category;
    std::string folder;
    SpeedLimits limits;
};

// Does what the user asked for a download: the engine's requests and the
// history's changes, in the order the engine needs them. Every call waits for
// the engine, so it runs on a thread of its own, never the user-interface
// thread; one object serves one thread at a time.
class DownloadActions {
public:
    // The folders the user gave Vexel for downloads: files are deleted
    // nowhere else. Thread note: called on the thread that runs the actions.
    using FoldersSource = std::function<std::vector<std::string>()>;

    // Without a history only the engine's rows are forgotten.
    DownloadActions(RpcClient& rpc, DownloadHistory* history);

    // Set before the first action.
    void setDownloadFolders(FoldersSource folders) { m_folders = std::move(folders); }
    // Does `action` for `row` (PauseAll, ResumeAll and the clearing take none); false when
    // the engine refused it or a retry found nothing to add again.
    bool perform(DownloadAction action, const DownloadRow& row = {},
                 const DownloadChange& change = {});
    // The download's own limits; nothing when the engine does not know it.
    std::optional<SpeedLimits> speedLimits(const std::string& gid);
    // Which files of `rows` a removal with files would delete and which it
    // would leave.
    RemovalPlan removalPlan(const std::vector<DownloadRow>& rows);

private:
    bool removeWithFiles(const DownloadRow& row);
    DownloadFileRemoval fileRemoval() const;
    RemovalPlan removalPlan(const DownloadFileRemoval& removal, const DownloadRow& row);
    bool retry(const DownloadRow& row);
    bool changeCategory(const DownloadRow& row, const DownloadChange& change);
    bool moveFinished(const DownloadRow& row, const DownloadChange& change);
    // A finished download's status as FinishedMove and the history read it.
    nlohmann::json finishedStatus(const DownloadRow& row);
    std::optional<RetryPlan> retryPlan(const DownloadRow& row);
    // Waits a little for the engine to stop a removed download.
    void awaitStopped(const std::string& gid);
    void forget(const DownloadRow& row);
    bool clearHistory();

    RpcClient& m_rpc;
    DownloadHistory* m_history;
    FoldersSource m_folders;
};

}  // namespace vexel
