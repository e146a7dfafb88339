// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vexel {

// The status members downloadPath reads.
std::vector<std::string> downloadPathKeys();

// Where a download put its data, from its aria2.tellStatus answer: the file
// of a single-file download, the torrent's folder when a torrent has several
// files. Falls back to the download folder when the engine names no file
// (a magnet's metadata has none on disk); empty when it names neither.
std::string downloadPath(const nlohmann::json& status);

}  // namespace vexel
