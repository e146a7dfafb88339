// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace vexel {

class RpcClient;
class UserPrompt;

// The longest link the engine is handed, with room for its terminating zero.
constexpr std::size_t kLinkBufferSize = 20480;

// Hands one link or .torrent path to the engine; failures are shown to the
// user as message boxes, which block until answered. Runs on the worker thread.
void submitLink(RpcClient& rpc, UserPrompt& prompt, const std::string& target);

}  // namespace vexel
