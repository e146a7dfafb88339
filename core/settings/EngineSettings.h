// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "core/settings/EngineOptions.h"

namespace vexel {

class RpcClient;

// The engine side of the settings: its live options read, changed options
// sent back, the secret stored for the next start.
class EngineSettings {
public:
    // Conversion buffers, terminator included: a longer UTF-8 text is used empty.
    static constexpr std::size_t kDownloadLimitBuffer = 520;
    static constexpr std::size_t kUploadLimitBuffer = 260;
    static constexpr std::size_t kTrackersBuffer = 102400;
    static constexpr std::size_t kSecretBuffer = 260;
    // The tracker box holds this many UTF-16 units, terminator included.
    static constexpr std::size_t kTrackersShownUnits = 51200;

    // The two limits and the tracker list of the running engine, each with a
    // value; nothing when the engine does not answer.
    static std::optional<EngineOptions> read(RpcClient& rpc);
    // Sends the options that have a value, one request after another; a
    // refused request does not stop the others.
    static void send(RpcClient& rpc, const EngineOptions& options);
    // Stores the secret in the engine configuration file for the next start.
    static bool storeSecret(const std::string& confPath, bool developerMode,
                            const std::string& secret);
    // Whether the configuration file lets the engine use DHT (on unless it
    // says "false"), and the same written for the next start, IPv4 and IPv6.
    static bool dhtEnabled(const std::string& confPath, bool developerMode);
    static bool storeDht(const std::string& confPath, bool developerMode, bool enabled);

    // `text`, or the empty text when it does not fit `bufferSize` with its terminator.
    static std::string fitted(const std::string& text, std::size_t bufferSize);

private:
    static bool storeOptions(const std::string& confPath, bool developerMode,
                             std::initializer_list<std::pair<const char*, std::string>> options);
};

}  // namespace vexel
