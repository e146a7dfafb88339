// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vexel {

// The engine's options the settings change, texts in UTF-8; an option without
// a value is neither read nor sent.
struct EngineOptions {
    // Limits in the settings' form ("0", "128K", "1M").
    std::optional<std::string> downloadLimit;
    std::optional<std::string> uploadLimit;
    std::optional<std::string> trackers;
    // Connections to one server for one download, "1" to "16".
    std::optional<std::string> connections;
};

}  // namespace vexel
