// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "core/downloads/Category.h"

namespace vexel {

// The folder a category's downloads go to. A folder of the category's own
// always wins. Else, without sorting, the download folder. With sorting
// ("sortbycategory"), Video, Music, Pictures and Documents go to the
// desktop's folders of that kind (user-dirs.dirs), every other category to
// a folder named after it inside the download folder; "Other" stays in the
// download folder itself.
class CategoryFolders {
public:
    // Reads the desktop's folders once, from $XDG_CONFIG_HOME under `home`.
    CategoryFolders(std::string downloadDir, bool sortByCategory, const std::string& home);

    std::string folderOf(const Category& category) const;
    const std::string& downloadDir() const { return m_downloadDir; }

private:
    std::string m_downloadDir;
    bool m_sortByCategory;
    // Category id to the desktop's folder, for those the desktop names.
    std::map<std::string, std::string> m_desktopFolders;
};

}  // namespace vexel
