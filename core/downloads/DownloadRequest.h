// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/downloads/DownloadLink.h"
#include "core/downloads/DownloadOptions.h"
#include "core/downloads/LinkBatch.h"

namespace vexel {

// One link or file for the engine.
struct AddLink {
    DownloadLink link;
    // Checked before they were queued.
    DownloadOptions options;
    // Handed over by another program: the user is told once the engine took it.
    bool handedOver = false;
    // The category the user picked; empty lets the link decide.
    std::string category{};
};

// The links of one batch (the add dialog, a drop) with the options they share,
// told as one notice.
struct AddBatch {
    // Each added once.
    std::vector<DownloadLink> links;
    // Checked before they were queued.
    DownloadOptions options;
    // What the sender already counted (invalid and repeated lines), and what
    // earlier tries added before the engine went away.
    BatchCounts counts;
    // The category the user picked for all of them; empty lets each link
    // decide.
    std::string category{};
};

// The user's pick of the files of a paused torrent download.
struct ChooseFiles {
    std::string gid;
    // The engine's 1-based file indexes to download; none drops the download.
    std::vector<int> fileIndexes;
};

// Ends the request runner once the requests queued before it had their try.
struct Exit {};

// One entry of the request runner's queue.
using DownloadRequest = std::variant<AddLink, AddBatch, ChooseFiles, Exit>;

// Where requests go: the queue of the engine they are meant for.
using RequestSink = std::function<void(const DownloadRequest&)>;

}  // namespace vexel
