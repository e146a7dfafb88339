// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

// A paused torrent download whose files the user picks before it starts.
struct FileChoice {
    struct File {
        // Relative to the download folder when it lies inside it.
        std::string path;
        std::uint64_t length = 0;
    };

    std::string gid;
    // In the engine's order: file i has the engine's index i + 1.
    std::vector<File> files;
};

// The choice for the tellStatus answer `status` (with "dir" and "files") of
// download `gid`; nothing when the answer holds no file list.
std::optional<FileChoice> fileChoiceFromStatus(const std::string& gid,
                                               const nlohmann::json& status);

// The engine's "select-file" value for 1-based `indexes`: "1,3".
std::string selectFileValue(const std::vector<int>& indexes);

}  // namespace vexel
