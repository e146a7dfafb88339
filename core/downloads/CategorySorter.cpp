// SPDX-License-Identifier: MIT
#include "core/downloads/CategorySorter.h"
#include <filesystem>
#include <utility>

#include "core/downloads/CategoryDecision.h"
#include "core/downloads/DownloadHistory.h"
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

nlohmann::json CategorySorter::place(const nlohmann::json& status) {
    if (!status.is_object() || status.value("status", std::string()) != "complete") {
        return status;
    }
    std::unique_lock lock(m_lock);
    const CategoryList list = m_list;
    const CategoryFolders folders = m_folders;
    lock.unlock();
    const std::string folder = folders.folderOf(list.resolve(settledCategory(status, list)));
    const std::vector<FileMove> moves = planFinishedMove(status, folder);
    if (moves.empty()) {
        return status;
    }
    const auto moved = moveFinishedFiles(moves);
    return moved ? statusAfterMove(status, folder, *moved) : status;
}

std::string CategorySorter::settledCategory(const nlohmann::json& status,
                                            const CategoryList& list) {
    const std::string gid = status.value("gid", std::string());
    const auto kept = m_history.category(gid);
    if (kept && kept->settled) {
        return kept->id;
    }
    const bool torrent = status.contains("bittorrent");
    CategorySubject subject;
    const auto [path, link] = firstFile(status);
    subject.fileName = std::filesystem::path(path).filename().string();
    subject.link = link;
    const std::string id = torrent ? std::string("torrents") : categoryOf(list, subject);
    m_history.setCategory(gid, id, true);
    return id;
}

}  // namespace vexel
