// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexel {

// What start-up hands to the preparation of aria2.conf.
struct EngineConfigInput {
    std::string confPath;
    // Where the engine keeps its session and DHT files.
    std::string stateDir;
    std::string engineLogPath;
    // The download folder chosen so far; replaced by the engine's "dir" when
    // that names an existing folder.
    std::string downloadDir;
    int listenPort = 4388;
    int dhtListenPort = 5800;
    bool developerMode = false;
    int rpcPort = 2800;
};

// Prepares aria2.conf at every start: reads it, forces the options the RPC
// connection depends on, fills in defaults and writes it back, sorted by name.
class EngineConfig {
public:
    static constexpr std::size_t kSecretLength = 16;
    static const std::array<std::string_view, 17> kDefaultTrackers;

    // The default trackers joined by commas.
    static std::string defaultTrackerList();

    // Returns the RPC secret in effect; `input.downloadDir` may be replaced.
    static std::string prepare(EngineConfigInput& input);
};

}  // namespace vexel
