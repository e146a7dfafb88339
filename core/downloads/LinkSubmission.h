// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/downloads/DownloadOptions.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

class UserPrompt;

// The longest link the engine is handed, with room for its terminating zero.
constexpr std::size_t kLinkBufferSize = 20480;

// What became of one submitted text.
struct Submission {
    enum class Outcome { Added, NotRecognised, Refused, Unreachable };
    Outcome outcome = Outcome::NotRecognised;
    // The engine's words, or why the file could not be read, when Refused.
    std::string reason;
    // The engine's gid when Added.
    std::string gid;
};

// What the engine is handed for `target` (a link, or a .torrent or .metalink
// path; a thunder link is unwrapped), or nothing when the text is no link or
// too long. Only the space character is trimmed: tabs and line breaks are part
// of the text.
std::optional<std::string> engineLink(const std::string& target);

// Hands one link, .torrent or .metalink path to the engine. A text that is no link is
// shown to the user as a message box, which blocks until answered; everything
// else is left to the caller. Runs on the worker thread.
// `options` were checked before they were queued. With `chooseFiles` a .torrent
// file is added paused, and a magnet link so that the download after its
// metadata is created paused, for the user to pick the files first.
Submission submitLink(RpcClient& rpc, UserPrompt& prompt, const std::string& target,
                      const DownloadOptions& options = {}, bool chooseFiles = false);

}  // namespace vexel
