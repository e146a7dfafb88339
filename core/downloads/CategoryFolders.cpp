// SPDX-License-Identifier: MIT
#include "core/downloads/CategoryFolders.h"
#include <utility>

#include "base/AppPaths.h"
#include "core/downloads/CategoryList.h"

namespace vexel {

namespace {

// The ids must equal those of the shipped list, because folderOf looks a folder up by category id.
constexpr std::pair<const char*, const char*> kDesktopKeys[] = {
    {"video", "XDG_VIDEOS_DIR"},
    {"music", "XDG_MUSIC_DIR"},
    {"pictures", "XDG_PICTURES_DIR"},
    {"documents", "XDG_DOCUMENTS_DIR"},
};

}  // namespace

CategoryFolders::CategoryFolders(std::string downloadDir, bool sortByCategory,
                                 const std::string& home)
    : m_downloadDir(std::move(downloadDir)), m_sortByCategory(sortByCategory) {
    // Without sorting folderOf returns before it reaches the map, so nothing is looked up.
    if (!m_sortByCategory) {
        return;
    }
    for (const auto& [id, key] : kDesktopKeys) {
        if (const auto folder = desktopFolder(key, home)) {
            m_desktopFolders.emplace(id, *folder);
        }
    }
}

std::string CategoryFolders::folderOf(const Category& category) const {
    if (!category.folder.empty()) {
        return category.folder;
    }
    if (!m_sortByCategory || category.id == CategoryList::kOther) {
        return m_downloadDir;
    }
    // A shipped category with no desktop folder falls through to the last line: "/data/dl" and
    // "Archives" give "/data/dl/Archives". A user's category goes there directly.
    if (category.builtIn) {
        if (const auto found = m_desktopFolders.find(category.id);
            found != m_desktopFolders.end()) {
            return found->second;
        }
    }
    return m_downloadDir + "/" + category.name;
}

}  // namespace vexel
