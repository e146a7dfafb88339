// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

enum class AddStatus {
    // The engine took the download: its gid is in `gid`.
    Added,
    // The engine answered with an error (its message is the reason), or the
    // request was too large to send: sending it again changes nothing.
    Refused,
    // No answer: the engine is not listening, closed the connection, did not
    // answer in time or did not answer with JSON-RPC. It may be tried later.
    Unreachable,
    // The .torrent file could not be read; nothing was sent.
    Unreadable,
};

// What became of one download handed to the engine.
struct AddResult {
    AddStatus status = AddStatus::Unreachable;
    std::string gid;
    std::string reason;
};

}  // namespace vexel
