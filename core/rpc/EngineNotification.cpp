// SPDX-License-Identifier: MIT
#include "core/rpc/EngineNotification.h"
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/rpc/JsonRpc.h"

namespace vexel {

namespace {

// Turns the engine's WebSocket messages into typed events and maps events to the text keys of
// their notifications. parseEngineNotification() takes the raw payload, looks its method up in
// this table and pulls out the gid. The resulting event can then go to notificationTextKey().
// Nothing is kept between calls.
constexpr std::array<std::pair<std::string_view, EngineEvent>, 6> kMethods = {{
    {"aria2.onDownloadStart", EngineEvent::DownloadStart},
    {"aria2.onDownloadPause", EngineEvent::DownloadPause},
    {"aria2.onDownloadStop", EngineEvent::DownloadStop},
    {"aria2.onDownloadComplete", EngineEvent::DownloadComplete},
    {"aria2.onDownloadError", EngineEvent::DownloadError},
    {"aria2.onBtDownloadComplete", EngineEvent::BtDownloadComplete},
}};

// Expects dumped JSON: the string "2089b0" loses its quotes, and a gid sent as the number 17 comes
// out as 17 instead of throwing.
std::string withoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

std::optional<std::string> notificationTextKey(EngineEvent event) {
    switch (event) {
        case EngineEvent::DownloadComplete:
            return "download_finished_prompt";
        case EngineEvent::DownloadError:
            return "download_error_prompt";
        case EngineEvent::BtDownloadComplete:
            return "bt_download_finished_prompt";
        default:
            return std::nullopt;
    }
}

// `error` is cleared first, so an empty result with an empty `error` means a well-formed
// notification whose method is not in the table.
std::optional<EngineNotification> parseEngineNotification(std::string_view payload,
                                                          std::string& error) {
    error.clear();
    const JsonRpc::Message parsed = JsonRpc::parse(payload);
    if (parsed.kind != JsonRpc::Kind::Notification) {
        error = "not a JSON-RPC 2.0 notification: " + std::string(payload.substr(0, 200));
        return std::nullopt;
    }
    const nlohmann::json& message = parsed.body;
    // A const lookup needs the key to exist, so this relies on the kind check above. The reference
    // points into `parsed`, which outlives it.
    const std::string& method = message["method"].get_ref<const std::string&>();
    const auto known = std::find_if(kMethods.begin(), kMethods.end(),
                                    [&](const auto& entry) { return entry.first == method; });
    if (known == kMethods.end()) {
        return std::nullopt;
    }
    const auto params = message.find("params");
    // The order matters: each test makes the next one valid to evaluate.
    if (params == message.end() || !params->is_array() || params->size() != 1 ||
        !(*params)[0].is_object() || !(*params)[0].contains("gid")) {
        error = "params of " + method + " is not one object with a gid";
        return std::nullopt;
    }
    return EngineNotification{withoutQuotes((*params)[0]["gid"].dump()), known->second};
}

}  // namespace vexel
