// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"

namespace vexel {

class DownloadHistory;
class DownloadLink;
struct DownloadOptions;

// A download's category as it is added.
struct CategoryPlan {
    std::string id;
    // See CategoryDecision::settled.
    bool settled = false;
    // Where the engine saves it: its category's folder once settled, unless
    // the user chose a folder; empty leaves the folder as it is.
    std::string folder;
};

// The late part of sorting downloads by category. A download whose name only
// the server gave (Content-Disposition, a redirect) had its category guessed
// from the link; once it is complete the engine knows the name, the category
// is decided again from it, kept, and the file is moved into its category's
// folder (see planFinishedMove for what is never moved).
//
// Thread note: setCategories runs on the user-interface thread when the
// preferences change, place on the request runner's thread: m_lock guards
// the list and the folders while they are copied.
class CategorySorter {
public:
    explicit CategorySorter(DownloadHistory& history);

    void setCategories(CategoryList list, CategoryFolders folders);

    // The category of a link about to be added: `chosen` when the user
    // picked one that exists, else decided from the typed name and the link.
    // Any thread.
    CategoryPlan plan(const DownloadLink& link, const DownloadOptions& options,
                      const std::string& chosen = {});
    // Keeps the plan of a download the engine took as `gid`. Any thread.
    void remember(const std::string& gid, const CategoryPlan& plan);
    // The status members place reads.
    static std::vector<std::string> statusKeys();
    // Decides the category of the download of this tellStatus answer from
    // the engine's name, keeps it and, for a download in the download folder
    // whose category waited for that name, moves the files into its folder;
    // gives the status with the files where they now are.
    nlohmann::json place(const nlohmann::json& status);

private:
    // The list and the folders as they are now, copied under the lock.
    std::pair<CategoryList, CategoryFolders> snapshot() const;
    // The category the engine's name and link say.
    static std::string decidedFromEngine(const nlohmann::json& status, const CategoryList& list);

    DownloadHistory& m_history;
    mutable std::mutex m_lock;
    CategoryList m_list = CategoryList::builtIns();
    CategoryFolders m_folders{{}, false, {}};
};

}  // namespace vexel
