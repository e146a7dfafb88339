// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadRetry.h"

#include "core/downloads/DownloadDetails.h"
#include "core/rpc/JsonRpc.h"

namespace vexel {

// The order of the two calls is a contract with planOf, which reads the options at index 0 and the
// files at index 1.
nlohmann::json DownloadRetry::askCalls(const std::string& gid) {
    return nlohmann::json::array({JsonRpc::call("aria2.getOption", nlohmann::json::array({gid})),
                                  JsonRpc::call("aria2.getFiles", nlohmann::json::array({gid}))});
}

std::optional<RetryPlan> DownloadRetry::planOf(const nlohmann::json& result) {
    const nlohmann::json* options = JsonRpc::multicallValue(result, 0);
    const nlohmann::json* files = JsonRpc::multicallValue(result, 1);
    if (options == nullptr || files == nullptr || !options->is_object()) {
        return std::nullopt;
    }
    const std::vector<DownloadFile> entries = DownloadDetails::filesOf(*files);
    // Only the first file's links are used, and the plan is made only if there is at least one.
    if (entries.empty() || entries[0].uris.empty()) {
        return std::nullopt;
    }
    RetryPlan plan;
    plan.links = entries[0].uris;
    // Strings and arrays are copied as they came; values of other types are left out.
    for (const auto& [name, value] : options->items()) {
        // A download added paused (to choose its files first) starts at
        // once when the user asks for it again.
        if (name != "pause" && (value.is_string() || value.is_array())) {
            plan.options[name] = value;
        }
    }
    return plan;
}

// The links go in as one array, which aria2.addUri takes as sources of the same file, so this adds
// one download however many links there are.
nlohmann::json DownloadRetry::addCall(const RetryPlan& plan) {
    return JsonRpc::call("aria2.addUri", nlohmann::json::array({plan.links, plan.options}));
}

}  // namespace vexel
