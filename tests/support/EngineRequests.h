// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vexel {
class RpcClient;
}

namespace vexel::test {

// Adds a link with per-download options as a test's setup does, past the
// program's own checks; its gid, or "" when the engine refused it.
std::string addLink(RpcClient& rpc, const std::string& uri,
                    const nlohmann::json& options = nlohmann::json::object());

// The gids of the engine's waiting queue, front first.
std::vector<std::string> waitingGids(RpcClient& rpc);

}  // namespace vexel::test
