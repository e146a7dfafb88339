// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadActions.h"
#include <chrono>
#include <thread>

#include "core/downloads/DownloadHistory.h"
#include "core/rpc/JsonRpc.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

DownloadActions::DownloadActions(RpcClient& rpc, DownloadHistory* history)
    : m_rpc(rpc), m_history(history) {}

bool DownloadActions::perform(DownloadAction action, const DownloadRow& row) {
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
