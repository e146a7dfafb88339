// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// One kind of download and where its files go. Downloads and the history keep
// the id, never the name: a rename changes no download.
struct Category {
    // "video", "music", ... for the categories Vexel ships; generated for
    // the user's own.
    std::string id;
    std::string name;
    // Lower case, without the dot; may hold one ("tar.gz").
    std::vector<std::string> extensions;
    // "video/*" or a whole type; a trailing "*" matches the rest.
    std::vector<std::string> mimeTypes;
    // Host names, lower case; "*.example.org" is the site and every host
    // under it.
    std::vector<std::string> sites;
    // Absolute; empty is the download folder (or the sorted folder, see
    // CategoryFolders).
    std::string folder;
    // Shipped with Vexel: it can be changed but not removed.
    bool builtIn = false;

    bool operator==(const Category&) const = default;
};

}  // namespace vexel
