// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadRetry.h"
#include <algorithm>

#include "core/rpc/JsonRpc.h"

namespace vexel {

namespace {

// The first file's links, each once, in the engine's order.
std::vector<std::string> linksOf(const nlohmann::json& files) {
    std::vector<std::string> links;
    if (!files.is_array() || files.empty() || !files[0].is_object()) {
        return links;
    }
    const nlohmann::json uris = files[0].value("uris", nlohmann::json::array());
    if (!uris.is_array()) {
        return links;
    }
    for (const nlohmann::json& uri : uris) {
        const std::string link = uri.is_object() ? uri.value("uri", std::string()) : std::string();
        if (!link.empty() && std::find(links.begin(), links.end(), link) == links.end()) {
            links.push_back(link);
        }
    }
    return links;
}

}  // namespace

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
    RetryPlan plan;
    plan.links = linksOf(*files);
    if (plan.links.empty()) {
        return std::nullopt;
    }
    for (const auto& [name, value] : options->items()) {
        // A download added paused (to choose its files first) starts at
        // once when the user asks for it again.
        if (name != "pause" && value.is_string()) {
            plan.options[name] = value;
        }
    }
    return plan;
}

nlohmann::json DownloadRetry::addCall(const RetryPlan& plan) {
    return JsonRpc::call("aria2.addUri", nlohmann::json::array({plan.links, plan.options}));
}

}  // namespace vexel
