// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/downloads/DownloadLink.h"
#include "core/downloads/DownloadOptions.h"
#include "core/downloads/DownloadRequest.h"
#include "core/downloads/LinkBatch.h"
#include "core/downloads/LinkSubmission.h"

namespace vexel {

class RpcClient;

// What became of the links of one batch.
struct BatchOutcome {
    BatchCounts counts;
    // How many links, from the first, were dealt with; fewer than all when
    // the engine stopped answering.
    std::size_t handled = 0;
    bool unreachable = false;
    // The engine's words for the first refusal.
    std::string reason;
    // Each link the engine took, with its gid.
    std::vector<std::pair<DownloadLink, std::string>> added;
};

// The request that adds the Link lines of `batch` with `options`.
AddBatch batchRequest(const LinkBatch& batch, DownloadOptions options);

// What the engine's downloads (active, waiting and stopped) were made from,
// asked with one system.multicall: their URIs, and "btih:" with the info hash
// of each torrent. Nothing when the engine did not answer.
std::optional<std::unordered_set<std::string>> engineKnownLinks(RpcClient& rpc);

// A link's own options, made from the batch's.
using LinkOptions = std::function<DownloadOptions(const DownloadLink&, const DownloadOptions&)>;

// Adds each link the engine does not have yet. Runs on the request runner's
// thread. `mode` as for submitLink; `optionsFor`, when set, gives each link
// its options from the batch's.
BatchOutcome submitBatch(RpcClient& rpc, const std::vector<DownloadLink>& links,
                         const DownloadOptions& options, AddMode mode = {},
                         const LinkOptions& optionsFor = {});

}  // namespace vexel
