// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexel {

// Deletes what a removed download left on disk: its files and the engine's
// control files, never anything outside the download's folder.
class DownloadFileRemoval {
public:
    // Deletes each of `paths` that lies inside `dir` with its ".aria2"
    // control file, then the folders under `dir` left empty. A path outside
    // `dir`, also through a link, or a relative one is left alone. Returns
    // how many of `paths` were deleted.
    static std::size_t remove(const std::string& dir, const std::vector<std::string>& paths);
};

}  // namespace vexel
