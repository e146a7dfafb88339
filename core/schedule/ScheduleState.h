// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "core/schedule/QueueSchedule.h"
#include "core/schedule/SpeedPlan.h"

namespace vexel {

class Preferences;

// The engine's two global limits, as the engine takes them ("0", "256K", "1M").
struct LimitPair {
    std::string download;
    std::string upload;

    bool operator==(const LimitPair&) const = default;
};

// Everything the user chose about schedules.
struct ScheduleSettings {
    QueueSchedule queue;
    SpeedPlan plan;
    // The toggle: the limited pair holds until turned off.
    bool limitedByHand = false;
    LimitPair limited{"1M", "256K"};

    bool operator==(const ScheduleSettings&) const = default;
};

// The settings as the preferences hold them.
ScheduleSettings scheduleSettings(const Preferences& preferences);

// What holds at one time, and what changes next: the tooltip says "the
// queue opens at ..." from queue.changesAt and queue.next, "the limit lifts
// at ..." from limit.changesAt.
struct ScheduleState {
    QueueStep queue;
    LimitStep limit;

    bool operator==(const ScheduleState&) const = default;
    // The next time either changes; nothing when neither will by itself.
    std::optional<std::time_t> nextChange() const;
};

ScheduleState scheduleStateAt(const ScheduleSettings& settings, std::time_t now);

}  // namespace vexel
