// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadActions.h"
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/FinishedMove.h"
#include "core/rpc/JsonRpc.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

DownloadActions::DownloadActions(RpcClient& rpc, DownloadHistory* history)
    : m_rpc(rpc), m_history(history) {}

bool DownloadActions::perform(DownloadAction action, const DownloadRow& row,
                              const DownloadChange& change) {
    switch (action) {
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
        case DownloadAction::ClearFinished:
            if (m_history != nullptr) {
                m_history->removeAll(DownloadState::Complete);
            }
            return true;
        case DownloadAction::ClearHistory:
            return clearHistory();
        case DownloadAction::ChangeCategory:
            return changeCategory(row, change);
        case DownloadAction::LimitSpeed:
            // A stopped download has no limits to change.
            return isStopped(row.state) ||
                   DownloadSpeedLimits::write(m_rpc, row.gid, change.limits);
    }
    return false;
}

RemovalPlan DownloadActions::removalPlan(const std::vector<DownloadRow>& rows) {
    const DownloadFileRemoval removal = fileRemoval();
    RemovalPlan plan;
    for (const DownloadRow& row : rows) {
        RemovalPlan one = removalPlan(removal, row);
        plan.doomed.insert(plan.doomed.end(), one.doomed.begin(), one.doomed.end());
        plan.kept.insert(plan.kept.end(), one.kept.begin(), one.kept.end());
    }
    return plan;
}

bool DownloadActions::removeWithFiles(const DownloadRow& row) {
    const DownloadFileRemoval removal = fileRemoval();
    // Worked out while the engine still knows the download's files.
    const RemovalPlan plan = removalPlan(removal, row);
    if (!isStopped(row.state)) {
        if (!m_rpc.remove(row.gid)) {
            return false;
        }
        // The engine closes the files only once it has stopped the download.
        awaitStopped(row.gid);
        m_rpc.saveSession();
    }
    forget(row);
    removal.remove(row.dir, plan);
    return true;
}

DownloadFileRemoval DownloadActions::fileRemoval() const {
    return DownloadFileRemoval(m_folders ? m_folders() : std::vector<std::string>());
}

RemovalPlan DownloadActions::removalPlan(const DownloadFileRemoval& removal,
                                         const DownloadRow& row) {
    std::vector<DownloadFile> files;
    if (!row.fromHistory) {
        const nlohmann::json result = m_rpc.multicall(nlohmann::json::array(
            {JsonRpc::call("aria2.getFiles", nlohmann::json::array({row.gid}))}));
        if (const nlohmann::json* answer = JsonRpc::multicallValue(result, 0)) {
            files = DownloadDetails::filesOf(*answer);
        }
    }
    if (files.empty() && !row.filePath.empty()) {
        DownloadFile file;
        file.path = row.filePath;
        file.completedLength = row.completedLength;
        files.push_back(std::move(file));
    }
    return removal.plan(row.dir, files, row.state == DownloadState::Complete);
}

void DownloadActions::awaitStopped(const std::string& gid) {
    constexpr auto kStep = std::chrono::milliseconds(100);
    constexpr int kSteps = 50;
    for (int step = 0; step < kSteps; ++step) {
        const nlohmann::json status = m_rpc.tellStatus(gid, {"status"});
        if (!status.is_object() || status.value("status", std::string()) == "removed") {
            return;
        }
        std::this_thread::sleep_for(kStep);
    }
}

bool DownloadActions::retry(const DownloadRow& row) {
    const std::optional<RetryPlan> plan = retryPlan(row);
    if (!plan) {
        return false;
    }
    const nlohmann::json added =
        m_rpc.multicall(nlohmann::json::array({DownloadRetry::addCall(*plan)}));
    const nlohmann::json* gid = JsonRpc::multicallValue(added, 0);
    if (gid == nullptr) {
        return false;
    }
    // The new download is the same one to the user: it keeps its category.
    if (m_history != nullptr && gid->is_string() && !row.category.empty()) {
        m_history->setCategory(gid->get<std::string>(), row.category, true);
    }
    forget(row);
    return m_rpc.saveSession();
}

std::optional<RetryPlan> DownloadActions::retryPlan(const DownloadRow& row) {
    if (!row.fromHistory) {
        return DownloadRetry::planOf(m_rpc.multicall(DownloadRetry::askCalls(row.gid)));
    }
    // The engine has forgotten its options: the link goes again to the same
    // folder.
    if (row.link.empty()) {
        return std::nullopt;
    }
    RetryPlan plan;
    plan.links.push_back(row.link);
    if (!row.dir.empty()) {
        plan.options["dir"] = row.dir;
    }
    return plan;
}

std::optional<SpeedLimits> DownloadActions::speedLimits(const std::string& gid) {
    return DownloadSpeedLimits::read(m_rpc, gid);
}

bool DownloadActions::changeCategory(const DownloadRow& row, const DownloadChange& change) {
    if (m_history != nullptr && !m_history->setCategory(row.gid, change.category, true)) {
        return false;
    }
    // A torrent's files stay where they are: the engine seeds from them.
    if (row.isTorrent || change.folder.empty()) {
        return true;
    }
    switch (row.state) {
        case DownloadState::Complete:
            return moveFinished(row, change);
        case DownloadState::Waiting:
        case DownloadState::Paused:
            if (change.folder == row.dir) {
                return true;
            }
            return m_rpc.changeOption(row.gid, {{"dir", change.folder}});
        default:
            // A running download keeps its folder: its partial file belongs
            // to the control file beside it, and a new "dir" would start it
            // again from nothing. A failed one goes to its new folder only
            // when the user retries it.
            return true;
    }
}

bool DownloadActions::moveFinished(const DownloadRow& row, const DownloadChange& change) {
    const nlohmann::json status = finishedStatus(row);
    const std::vector<FileMove> moves = planFinishedMove(status, change.folder);
    if (moves.empty()) {
        return true;
    }
    const auto moved = moveFinishedFiles(moves);
    if (!moved) {
        return false;
    }
    if (m_history == nullptr) {
        return true;
    }
    DownloadRow placed =
        DownloadsModelRows::fromStatus(statusAfterMove(status, change.folder, *moved));
    placed.category = change.category;
    placed.finishedTime = row.finishedTime;
    if (!m_history->record(placed)) {
        return false;
    }
    // The engine would go on naming the old place until it forgets the
    // result; the history's entry, with the new one, takes the row over.
    if (!row.fromHistory) {
        m_rpc.removeDownloadResult(row.gid);
    }
    return true;
}

nlohmann::json DownloadActions::finishedStatus(const DownloadRow& row) {
    if (!row.fromHistory) {
        std::vector<std::string> keys = CategorySorter::statusKeys();
        for (const std::string& key : DownloadHistory::statusKeys()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
        return m_rpc.tellStatus(row.gid, keys);
    }
    // The engine has forgotten it: the history knows its one file.
    nlohmann::json file = {{"path", row.filePath}, {"uris", nlohmann::json::array()}};
    if (!row.link.empty()) {
        file["uris"].push_back({{"uri", row.link}});
    }
    return {{"gid", row.gid},
            {"status", "complete"},
            {"dir", row.dir},
            {"totalLength", std::to_string(row.totalLength)},
            {"completedLength", std::to_string(row.completedLength)},
            {"files", nlohmann::json::array({file})}};
}

bool DownloadActions::clearHistory() {
    if (m_history != nullptr) {
        m_history->removeAll();
    }
    const nlohmann::json purged = m_rpc.multicall(nlohmann::json::array(
        {JsonRpc::call("aria2.purgeDownloadResult", nlohmann::json::array())}));
    return JsonRpc::multicallValue(purged, 0) != nullptr;
}

void DownloadActions::forget(const DownloadRow& row) {
    if (m_history != nullptr) {
        m_history->remove(row.gid);
    }
    if (!row.fromHistory) {
        m_rpc.removeDownloadResult(row.gid);
    }
}

}  // namespace vexel
