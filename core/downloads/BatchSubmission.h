// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/downloads/DownloadOptions.h"
#include "core/downloads/LinkBatch.h"
#include "core/downloads/TaskRequest.h"

namespace vexel {

class RpcClient;
class UserPrompt;

// What became of the targets of one batch.
struct BatchOutcome {
    BatchCounts counts;
    // How many targets, from the first, were dealt with; fewer than all when
    // the engine stopped answering.
    std::size_t handled = 0;
    bool unreachable = false;
    // The engine's words for the first refusal.
    std::string reason;
    // Each target the engine took, with its gid.
    std::vector<std::pair<std::string, std::string>> added;
};

// The request that adds the Link lines of `batch` with `options`.
TaskRequest batchRequest(const LinkBatch& batch, DownloadOptions options);

// What the engine's downloads (active, waiting and stopped) were made from,
// asked with one system.multicall: their URIs, and "btih:" with the info hash
// of each torrent. Nothing when the engine did not answer.
std::optional<std::unordered_set<std::string>> engineKnownLinks(RpcClient& rpc);

// Adds each target the engine does not have yet; a text that is no link is
// counted, never shown as a box. Runs on the worker thread.
// With `chooseFiles`, torrents wait paused for the user's choice of files (see
// submitLink).
BatchOutcome submitBatch(RpcClient& rpc, UserPrompt& prompt,
                         const std::vector<std::string>& targets, const DownloadOptions& options,
                         bool chooseFiles = false);

}  // namespace vexel
