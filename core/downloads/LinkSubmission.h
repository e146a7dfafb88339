// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/downloads/DownloadLink.h"
#include "core/downloads/DownloadOptions.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

// What became of one submitted link.
struct Submission {
    enum class Outcome { Added, Refused, Unreachable };
    Outcome outcome = Outcome::Refused;
    // The engine's words, or why the file could not be read, when Refused.
    std::string reason;
    // The engine's gid when Added.
    std::string gid;
};

// How a link goes to the engine, besides its options.
struct AddMode {
    // Torrents wait paused for the user's choice of files.
    bool chooseFiles = false;
    // The download goes in paused: a schedule holds the queue closed.
    bool paused = false;
};

// Hands one link, .torrent or .metalink file to the engine; what the user is
// told is left to the caller. Runs on the request runner's thread.
// `options` were checked before they were queued. With `mode.chooseFiles` a
// .torrent file is added paused, and a magnet link so that the download after
// its metadata is created paused, for the user to pick the files first.
Submission submitLink(RpcClient& rpc, const DownloadLink& link, const DownloadOptions& options = {},
                      AddMode mode = {});

}  // namespace vexel
