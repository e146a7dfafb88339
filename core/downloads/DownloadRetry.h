// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

// A failed download to start again: its links and the options it was added
// with (folder, file name, referer, headers, connections ...).
struct RetryPlan {
    std::vector<std::string> links;
    nlohmann::json options = nlohmann::json::object();
};

// Reads what a failed download was started with from the engine and adds it
// again the same way.
class DownloadRetry {
public:
    // The multicall asking for one download's options and files.
    static nlohmann::json askCalls(const std::string& gid);
    // The plan from that multicall's answer; nothing when the download has no
    // link to fetch again (a torrent or metalink added from a file) or the
    // engine refused.
    static std::optional<RetryPlan> planOf(const nlohmann::json& result);
    // The multicall entry that adds the plan.
    static nlohmann::json addCall(const RetryPlan& plan);
};

}  // namespace vexel
