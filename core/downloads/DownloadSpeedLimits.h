// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexel {

class RpcClient;

// A download's own speed limits in bytes a second; 0 is none.
struct SpeedLimits {
    std::uint64_t download = 0;
    std::uint64_t upload = 0;

    bool operator==(const SpeedLimits&) const = default;
};

// The engine's per-download "max-download-limit" and "max-upload-limit".
// Every call waits for the engine: not for the user-interface thread.
class DownloadSpeedLimits {
public:
    // aria2.getOption; nothing when the engine does not know the download.
    static std::optional<SpeedLimits> read(RpcClient& rpc, const std::string& gid);
    // aria2.changeOption of both; false when the engine refused.
    static bool write(RpcClient& rpc, const std::string& gid, const SpeedLimits& limits);
    // A limit as aria2 writes it ("0", "1048576", or with a K or M suffix);
    // nothing for a text that is none.
    static std::optional<std::uint64_t> parse(const std::string& text);
};

}  // namespace vexel
