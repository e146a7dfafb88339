// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// The engine's download events, by their fixed numbers.
enum class EngineEvent {
    DownloadStart = 1,
    DownloadPause = 2,
    DownloadStop = 3,
    DownloadComplete = 4,
    DownloadError = 5,
    BtDownloadComplete = 6,
};

// One event the engine announced.
struct EngineNotification {
    std::string gid;
    EngineEvent event = EngineEvent::DownloadStart;
};

// The text key of the notification an event shows, or nothing for events without one.
std::optional<std::string> notificationTextKey(EngineEvent event);

// Reads one WebSocket message of the engine. Nothing for a notification of
// another kind; nothing with `error` set when the message is not a JSON-RPC
// notification of the shape the engine sends.
std::optional<EngineNotification> parseEngineNotification(std::string_view payload,
                                                          std::string& error);

}  // namespace vexel
