// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadPath.h"

namespace vexel {

namespace {

// Gives an empty string for a missing member, one of another type, or an `object` that is no
// object; downloadPath treats empty as not named.
std::string stringMember(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::vector<std::string> downloadPathKeys() {
    return {"dir", "files", "bittorrent"};
}

std::string downloadPath(const nlohmann::json& status) {
    std::string dir = stringMember(status, "dir");
    // "/data//" becomes "/data", so the join below adds a single slash. Stopping at one character
    // keeps the root "/" from turning into an empty folder.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    const auto files = status.is_object() ? status.find("files") : status.end();
    const bool hasFiles = files != status.end() && files->is_array() && !files->empty();
    const auto torrent = status.is_object() ? status.find("bittorrent") : status.end();
    // A torrent with only one file skips this branch and gives that file's path. With dir "/data",
    // name "Album" and several files the answer is "/data/Album".
    if (torrent != status.end() && torrent->is_object() && hasFiles && files->size() > 1) {
        const auto info = torrent->find("info");
        const std::string name = info != torrent->end() ? stringMember(*info, "name") : "";
        // A name with a slash, or "..", would point outside the download folder.
        if (!dir.empty() && !name.empty() && name.find('/') == std::string::npos && name != "." &&
            name != "..") {
            return dir + "/" + name;
        }
    }
    const std::string path = hasFiles ? stringMember((*files)[0], "path") : std::string();
    // The metadata of a magnet link is named "[METADATA]..." and never written.
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    // Reached when the first file is missing or its path is not absolute; still empty if the
    // status named no folder.
    return dir;
}

}  // namespace vexel
