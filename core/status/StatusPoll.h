// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/status/GlobalStatus.h"

namespace vexel {

class PowerControl;

// The once-a-second status poll: reads the engine's global statistics, hands
// the speed text on, and powers the computer off when automatic shutdown is
// armed and no download is active any more.
class StatusPoll {
public:
    // The engine's "result" of aria2.getGlobalStat, or JSON null on failure.
    using StatSource = std::function<nlohmann::json()>;
    // Receives each new speed text. Thread: called on the polling thread; it
    // must not draw, only pass the text on to the user-interface thread.
    using SpeedSink = std::function<void(const std::string&)>;
    // Receives the numbers of every answered poll, changed or not: the speed
    // graph takes one sample a poll. Thread: called on the polling thread; it
    // must only pass the numbers on.
    using StatusSink = std::function<void(const GlobalStatus&)>;

    StatusPoll(StatSource stats, PowerControl& power, const std::atomic<bool>& autoShutdown,
               SpeedSink speed, StatusSink status = {});

    // One poll; true while the engine has active or waiting downloads, or did
    // not answer, false when it is idle. An unreachable engine changes nothing:
    // the window keeps its last text and no shutdown test is made. Thread: the
    // request runner's thread, as a job of its ticker.
    bool pollStatus();

    // A member of the statistics as the engine's decimal text: quotes removed,
    // leading digits read, 0 when missing or not a number.
    static int readCount(const nlohmann::json& stats, const char* member);
    // The numbers of an answer; a negative speed or count reads as 0.
    static GlobalStatus readStatus(const nlohmann::json& stats);

private:
    StatSource m_stats;
    PowerControl& m_power;
    const std::atomic<bool>& m_autoShutdown;
    SpeedSink m_speed;
    StatusSink m_status;
    // Worker thread only.
    std::optional<std::string> m_lastText;
};

}  // namespace vexel
