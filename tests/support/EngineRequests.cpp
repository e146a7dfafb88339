// SPDX-License-Identifier: MIT
#include "tests/support/EngineRequests.h"

#include "core/rpc/RpcClient.h"

namespace vexel::test {

using nlohmann::json;

std::string addLink(RpcClient& rpc, const std::string& uri, const json& options) {
    const json result = rpc.multicall(
        json::array({{{"methodName", "aria2.addUri"}, {"params", {json::array({uri}), options}}}}));
    // aria2 wraps the result of a successful call in an array of one element and reports a failed
    // call as an object, so a refusal is recognised by the missing array.
    if (!result.is_array() || result.empty() || !result[0].is_array()) {
        return {};
    }
    return result[0][0].get<std::string>();
}

std::vector<std::string> waitingGids(RpcClient& rpc) {
    // Asks for at most 100 entries from the front of the queue, and only for their gid field.
    const json result = rpc.multicall(json::array(
        {{{"methodName", "aria2.tellWaiting"}, {"params", {0, 100, json::array({"gid"})}}}}));
    std::vector<std::string> gids;
    if (result.is_array() && !result.empty() && result[0].is_array()) {
        for (const json& entry : result[0][0]) {
            gids.push_back(entry.value("gid", ""));
        }
    }
    return gids;
}

}  // namespace vexel::test
