// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadSpeedLimits.h"
#include <charconv>
#include <nlohmann/json.hpp>

#include "core/rpc/JsonRpc.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

// Reads and changes one download's speed limits through the engine's options. read asks for them
// in a multicall of one entry and turns each text into bytes with parse; write sends both back as
// plain decimal numbers.
constexpr const char* kDownloadKey = "max-download-limit";
constexpr const char* kUploadKey = "max-upload-limit";

}  // namespace

std::optional<SpeedLimits> DownloadSpeedLimits::read(RpcClient& rpc, const std::string& gid) {
    const nlohmann::json result = rpc.multicall(
        nlohmann::json::array({JsonRpc::call("aria2.getOption", nlohmann::json::array({gid}))}));
    const nlohmann::json* options = JsonRpc::multicallValue(result, 0);
    if (options == nullptr || !options->is_object()) {
        return std::nullopt;
    }
    // A limit the engine leaves out is none.
    const auto limit = [options](const char* key) {
        // A text parse rejects also counts as 0, no limit.
        return parse(options->value(key, std::string("0"))).value_or(0);
    };
    return SpeedLimits{limit(kDownloadKey), limit(kUploadKey)};
}

bool DownloadSpeedLimits::write(RpcClient& rpc, const std::string& gid, const SpeedLimits& limits) {
    // Both limits are always sent, so a caller changing one must pass the other's current value or
    // it is overwritten.
    return rpc.changeOption(gid, {{kDownloadKey, std::to_string(limits.download)},
                                  {kUploadKey, std::to_string(limits.upload)}});
}

std::optional<std::uint64_t> DownloadSpeedLimits::parse(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // Stops at the first non-digit; an empty text, a sign, a leading space or a number beyond 64
    // bits is refused.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data()) {
        return std::nullopt;
    }
    if (stop == end) {
        return value;
    }
    // Just one character may follow the digits: "10K" goes on, "10KB" and "1.5M" do not.
    if (stop + 1 != end) {
        return std::nullopt;
    }
    switch (*stop) {
        case 'K':
        case 'k':
            // Suffixes are binary: "512K" gives 524288.
            return value * 1024;
        case 'M':
        case 'm':
            return value * 1024 * 1024;
        default:
            return std::nullopt;
    }
}

}  // namespace vexel
