// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"

namespace vexel {

class DownloadHistory;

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

    // The status members place reads.
    static std::vector<std::string> statusKeys();
    // Decides the category of the download of this tellStatus answer, keeps
    // it and moves the files when they belong elsewhere; gives the status
    // with the files where they now are.
    nlohmann::json place(const nlohmann::json& status);

private:
    // The kept category, decided now from the engine's name when it was
    // not settled.
    std::string settledCategory(const nlohmann::json& status, const CategoryList& list);

    DownloadHistory& m_history;
    std::mutex m_lock;
    CategoryList m_list = CategoryList::builtIns();
    CategoryFolders m_folders{{}, false, {}};
};

}  // namespace vexel
