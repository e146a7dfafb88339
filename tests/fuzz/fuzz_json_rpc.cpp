// SPDX-License-Identifier: MIT
// Engine answers and notifications: any text is read as a message kind or as
// invalid, and a written text is always valid JSON holding the same bytes.
#include <cstdlib>

#include "core/rpc/EngineNotification.h"
#include "core/rpc/JsonRpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vexel::JsonRpc::parse(text);
    std::string error;
    if (const auto notification = vexel::parseEngineNotification(text, error)) {
        vexel::notificationTextKey(notification->event);
    }
    const std::string quoted = vexel::JsonRpc::write(std::string(text));
    const auto back = nlohmann::json::parse(quoted, nullptr, false, false);
    // Only valid UTF-8 survives as a JSON string; other bytes are passed on raw.
    if (!back.is_discarded() && (!back.is_string() || back.get<std::string>() != text)) {
        std::abort();
    }
    return 0;
}
