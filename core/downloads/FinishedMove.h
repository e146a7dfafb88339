// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

// One file of a finished download and where it goes.
struct FileMove {
    std::string from;
    std::string to;

    bool operator==(const FileMove&) const = default;
};

// Where the files of a download go so that they lie in `folder`, from its
// aria2.tellStatus answer ("status", "dir", "files", "bittorrent",
// "followedBy"). Only a complete download is moved: a partial file belongs
// to the engine's control file beside it, and changing the engine's "dir"
// midway would start it again. A torrent's files are never moved, as the
// engine seeds from them; nor is a .torrent or .metalink file whose follow-up
// downloads into the same folder. Nothing either when the files already lie
// in `folder`, when `folder` is empty, or when a file lies outside the
// download's folder. Paths below the download's folder keep their place
// below `folder`.
std::vector<FileMove> planFinishedMove(const nlohmann::json& status, const std::string& folder);

// Moves the files, making the folders they go to: a rename, else (another
// file system) a copy under a temporary name, a rename and the old file's
// removal, so a whole file or none appears. A file already there is never
// replaced: the name gets ".1", ".2", ... before its extension. Gives where
// each file is now, or nothing when one could not be moved (it stays where
// it was; those before it stay moved).
std::optional<std::vector<std::string>> moveFinishedFiles(const std::vector<FileMove>& moves);

// The status with its "dir" and its files' paths where the files now are.
nlohmann::json statusAfterMove(nlohmann::json status, const std::string& folder,
                               const std::vector<std::string>& movedPaths);

}  // namespace vexel
