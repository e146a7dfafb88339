// SPDX-License-Identifier: MIT
#include "core/downloads/CategorySorter.h"
#include <filesystem>
#include <utility>

#include "base/AppPaths.h"
#include "core/downloads/CategoryDecision.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadLink.h"
#include "core/downloads/DownloadOptions.h"
#include "core/downloads/FinishedMove.h"

namespace vexel {

namespace {

// The first file's path and its first link, as the engine reports them.
std::pair<std::string, std::string> firstFile(const nlohmann::json& status) {
    const auto files = status.find("files");
    if (files == status.end() || !files->is_array() || files->empty() || !(*files)[0].is_object()) {
        return {};
    }
    const nlohmann::json& file = (*files)[0];
    std::string path = file.value("path", std::string());
    std::string link;
    const auto uris = file.find("uris");
    if (uris != file.end() && uris->is_array() && !uris->empty() && (*uris)[0].is_object()) {
        link = (*uris)[0].value("uri", std::string());
    }
    return {std::move(path), std::move(link)};
}

bool sameFolder(const std::string& one, const std::string& other) {
    return withoutTrailingSlashes(one) == withoutTrailingSlashes(other);
}

}  // namespace

CategorySorter::CategorySorter(DownloadHistory& history) : m_history(history) {}

void CategorySorter::setCategories(CategoryList list, CategoryFolders folders) {
    const std::lock_guard lock(m_lock);
    m_list = std::move(list);
    m_folders = std::move(folders);
}

std::vector<std::string> CategorySorter::statusKeys() {
    return {"gid", "status", "dir", "files", "bittorrent", "followedBy"};
}

std::pair<CategoryList, CategoryFolders> CategorySorter::snapshot() const {
    const std::lock_guard lock(m_lock);
    return {m_list, m_folders};
}

CategoryPlan CategorySorter::plan(const DownloadLink& link, const DownloadOptions& options,
                                  const std::string& chosen) {
    const auto [list, folders] = snapshot();
    CategoryPlan plan;
    if (!chosen.empty() && list.find(chosen) != nullptr) {
        plan.id = chosen;
        plan.settled = true;
    } else {
        const CategoryDecision decision =
            decideCategory(list, {options.fileName, link.text(), {}, {}});
        plan.id = decision.id;
        plan.settled = decision.settled;
    }
    // A folder the user chose holds: the engine saves there, and place
    // leaves what lies outside the download folder alone.
    if (plan.settled && options.folder.empty()) {
        plan.folder = folders.folderOf(list.resolve(plan.id));
    }
    return plan;
}

void CategorySorter::remember(const std::string& gid, const CategoryPlan& plan) {
    m_history.setCategory(gid, plan.id, plan.settled);
}

nlohmann::json CategorySorter::place(const nlohmann::json& status) {
    if (!status.is_object()) {
        return status;
    }
    // The engine's name is final once a download is complete, and a
    // torrent's once it has its metadata, seeding or not.
    const bool complete = status.value("status", std::string()) == "complete";
    if (!complete && !status.contains("bittorrent")) {
        return status;
    }
    const std::string gid = status.value("gid", std::string());
    const auto kept = m_history.category(gid);
    const auto [list, folders] = snapshot();
    const std::string id = kept && kept->settled ? kept->id : decidedFromEngine(status, list);
    m_history.setCategory(gid, id, true);
    // Only a download whose category waited for the engine's name, and
    // which lies in the download folder, is moved: one settled when it was
    // added went to its folder from the start, one saved in a folder the user
    // chose stays there, and one this program did not add lies where its
    // sender put it.
    if (!kept || kept->settled ||
        !sameFolder(status.value("dir", std::string()), folders.downloadDir())) {
        return status;
    }
    const std::string folder = folders.folderOf(list.resolve(id));
    const std::vector<FileMove> moves = planFinishedMove(status, folder);
    if (moves.empty()) {
        return status;
    }
    const auto moved = moveFinishedFiles(moves);
    return moved ? statusAfterMove(status, folder, *moved) : status;
}

std::string CategorySorter::decidedFromEngine(const nlohmann::json& status,
                                              const CategoryList& list) {
    if (status.contains("bittorrent")) {
        return "torrents";
    }
    CategorySubject subject;
    const auto [path, link] = firstFile(status);
    subject.fileName = std::filesystem::path(path).filename().string();
    subject.link = link;
    return categoryOf(list, subject);
}

}  // namespace vexel
