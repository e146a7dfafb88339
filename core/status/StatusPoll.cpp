// SPDX-License-Identifier: MIT
#include "core/status/StatusPoll.h"
#include <algorithm>
#include <cstdint>

#include "base/Logger.h"
#include "base/SettingsFile.h"
#include "core/status/FormatSpeed.h"
#include "platform/PowerControl.h"

namespace vexel {

StatusPoll::StatusPoll(StatSource stats, PowerControl& power, const std::atomic<bool>& autoShutdown,
                       SpeedSink speed, StatusSink status)
    : m_stats(std::move(stats)),
      m_power(power),
      m_autoShutdown(autoShutdown),
      m_speed(std::move(speed)),
      m_status(std::move(status)) {}

int StatusPoll::readCount(const nlohmann::json& stats, const char* member) {
    const auto found = stats.find(member);
    std::string text = found != stats.end() ? found->dump() : "null";
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    const auto digits = text.find_first_not_of(" \t\n\v\f\r");
    return digits == std::string::npos ? 0 : parseProfileInt(text.substr(digits));
}

GlobalStatus StatusPoll::readStatus(const nlohmann::json& stats) {
    const auto atLeastZero = [&stats](const char* member) {
        return std::max(readCount(stats, member), 0);
    };
    GlobalStatus status;
    status.downloadSpeed = static_cast<std::uint64_t>(atLeastZero("downloadSpeed"));
    status.uploadSpeed = static_cast<std::uint64_t>(atLeastZero("uploadSpeed"));
    status.numActive = atLeastZero("numActive");
    status.numWaiting = atLeastZero("numWaiting");
    status.numStopped =
        atLeastZero(stats.contains("numStoppedTotal") ? "numStoppedTotal" : "numStopped");
    return status;
}

bool StatusPoll::pollStatus() {
    const nlohmann::json stats = m_stats();
    if (!stats.is_object()) {
        return true;
    }
    const int speed = readCount(stats, "downloadSpeed");
    const int active = readCount(stats, "numActive");
    // A negative speed becomes a huge unsigned value and so the empty text.
    std::string text = FormatSpeed(static_cast<std::uint64_t>(static_cast<std::int64_t>(speed)));
    // An unchanged text is not handed on: an idle program then wakes the
    // user-interface thread not at all.
    if (!m_lastText || text != *m_lastText) {
        m_speed(text);
        m_lastText = std::move(text);
    }
    if (m_status) {
        m_status(readStatus(stats));
    }

    // Waiting and stopped downloads do not hold the shutdown back. A refused
    // power-off is asked for again at every later poll.
    if (m_autoShutdown.load() && active == 0) {
        logLine("Sytem operation: downloads are finished and auto shutdown");
        m_power.powerOff();
    }
    // An armed shutdown keeps the poll going: it waits for that poll.
    return active > 0 || readCount(stats, "numWaiting") > 0 || m_autoShutdown.load();
}

}  // namespace vexel
