// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/downloads/DownloadDetails.h"

namespace vexel {

// What deleting a download's files would do: the files that go, and those
// that stay because the download did not write them or they lie outside the
// folders the user gave Vexel.
struct RemovalPlan {
    std::vector<std::string> doomed;
    std::vector<std::string> kept;

    bool operator==(const RemovalPlan&) const = default;
};

// Deletes what a removed download wrote: its files, the engine's control
// files and the folders it left empty. Only inside `folders` (the download
// folder and the folders the user chose), whatever folder the engine
// reports for the download, and never through a symbolic link on the way: a
// link named by the download is removed itself, never its target.
class DownloadFileRemoval {
public:
    explicit DownloadFileRemoval(std::vector<std::string> folders);

    // The files of a download in `dir` (its folder as the engine reports
    // it): a file counts as written when the engine reports bytes for it,
    // when a control file lies beside it (or beside a torrent's folder), or
    // when the download finished. A file that does not exist is in neither
    // list.
    RemovalPlan plan(const std::string& dir, const std::vector<DownloadFile>& files,
                     bool finished) const;
    // Deletes the plan's doomed files with their control files, then the
    // folders under `dir` they leave empty. Returns how many files went.
    std::size_t remove(const std::string& dir, const RemovalPlan& plan) const;

private:
    struct Place {
        std::string folder;
        std::vector<std::string> steps;
    };

    // The folder among m_folders that holds `path`, and the names below it;
    // no steps when none holds it.
    Place placeOf(const std::string& path) const;
    bool written(const std::string& dir, const DownloadFile& file, bool finished) const;
    static int openParent(const Place& place);
    // Removes the file (or the empty folder) at `path`; with `dryRun` only
    // tells whether it would.
    bool removeEntry(const std::string& path, bool folder, bool dryRun) const;
    void removeEmptyFolders(const std::string& dir, const std::string& path) const;

    std::vector<std::string> m_folders;
};

}  // namespace vexel
