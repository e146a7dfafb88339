// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace vexel {

class RpcClient;

// Writes the engine's global options back into its configuration file, so
// what changed at run time (limits, folder, ...) outlives the engine.
class EngineOptionsWriter {
public:
    using Clock = std::chrono::steady_clock;

    EngineOptionsWriter(RpcClient& rpc, std::string confPath, bool developerMode,
                        std::chrono::milliseconds interval = std::chrono::seconds(10));
    EngineOptionsWriter(const EngineOptionsWriter&) = delete;
    EngineOptionsWriter& operator=(const EngineOptionsWriter&) = delete;

    // Options written in place of the engine's live ones (an object of
    // aria2's names, empty for none): while a schedule's limited pair holds,
    // the user's own limits are what the file keeps. Set before the first
    // write. Thread: runs on the thread that writes.
    using Overrides = std::function<nlohmann::json()>;
    void setOverrides(Overrides overrides) { m_overrides = std::move(overrides); }

    // At most once an interval: asks the engine for its options and writes
    // them when they differ from the last answer. The first call only takes
    // what the engine answers as the base; an engine that did not answer
    // then makes its first answer count as a change. Thread: one thread
    // only, the request runner's, at the ticker's pace.
    void writeIfChanged(Clock::time_point now);
    // Writes the engine's current options now; true when it wrote the file.
    // Any thread.
    bool save();

private:
    bool write(const nlohmann::json& options);

    RpcClient& m_rpc;
    const std::string m_confPath;
    const bool m_developerMode;
    const std::chrono::milliseconds m_interval;
    Overrides m_overrides;
    // Serialises the read-modify-write of the file between the ticks and the
    // shutdown sequence.
    std::mutex m_fileLock;

    // writeIfChanged's thread only.
    bool m_started = false;
    Clock::time_point m_lastCheck;
    nlohmann::json m_lastOptions;
};

}  // namespace vexel
