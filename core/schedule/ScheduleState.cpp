// SPDX-License-Identifier: MIT
#include "core/schedule/ScheduleState.h"
#include <algorithm>

#include "core/settings/Preferences.h"

namespace vexel {

// Turns the stored preferences into settings for both schedules and works out what holds at a
// given time. A schedule text that cannot be decoded gives a schedule that is off. The settings
// feed scheduleStateAt, and nextChange compares the two steps it returns.
ScheduleSettings scheduleSettings(const Preferences& preferences) {
    ScheduleSettings settings;
    settings.queue = decodeQueueSchedule(preferences.text(Preference::QueueSchedule));
    settings.plan = decodeSpeedPlan(preferences.text(Preference::SpeedPlan));
    settings.limitedByHand = preferences.flag(Preference::SpeedLimited);
    settings.limited = {preferences.text(Preference::LimitedDownload),
                        preferences.text(Preference::LimitedUpload)};
    return settings;
}

std::optional<std::time_t> ScheduleState::nextChange() const {
    if (queue.changesAt && limit.changesAt) {
        return std::min(*queue.changesAt, *limit.changesAt);
    }
    // At most one side has a time here; when neither has one, limit.changesAt passes on the empty
    // value.
    return queue.changesAt ? queue.changesAt : limit.changesAt;
}

ScheduleState scheduleStateAt(const ScheduleSettings& settings, std::time_t now) {
    return {queueStepAt(settings.queue, now),
            limitStepAt(settings.plan, settings.limitedByHand, now)};
}

}  // namespace vexel
