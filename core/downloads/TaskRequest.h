// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/downloads/DownloadOptions.h"
#include "core/downloads/LinkBatch.h"

namespace vexel {

// What a queued request asks the worker to do, by its fixed numbers.
enum class TaskKind : std::int32_t {
    Add = 0,
    Exit = 4,
    // Many links with the same options, told as one notice.
    AddBatch = 5,
    // The user's files of a torrent download waiting for that choice.
    ChooseFiles = 6,
};

// One entry of the worker's queue.
struct TaskRequest {
    // Most requests set only the first members.
    TaskRequest(TaskKind kind = TaskKind::Add, std::string target = {}, bool handedOver = false,
                DownloadOptions options = {})
        : kind(kind),
          target(std::move(target)),
          handedOver(handedOver),
          options(std::move(options)) {}

    TaskKind kind = TaskKind::Add;
    // For Add: the link text or the path of a .torrent file; for ChooseFiles:
    // the download's gid; empty for Exit.
    std::string target;
    // Handed over by another program: the user is told once the engine took it.
    bool handedOver = false;
    // For Add and AddBatch: how the downloads go; checked before they were queued.
    DownloadOptions options;
    // For AddBatch: the links and paths, each added once.
    std::vector<std::string> targets;
    // For AddBatch: what the sender already counted (invalid and repeated
    // lines), and what earlier tries added before the engine went away.
    BatchCounts counts;
    // For ChooseFiles: the engine's 1-based file indexes to download; none
    // drops the download.
    std::vector<int> fileIndexes;
};

}  // namespace vexel
