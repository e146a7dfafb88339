// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// When the queue runs: inside a window from `startMinute` to `stopMinute`
// (minutes after local midnight) that starts on one of the chosen days, or
// in one window only. A stop at or before the start ends the window on the
// next day, so 22:00 to 06:00 belongs to the day it starts; equal times make
// a window of a whole day.
struct QueueSchedule {
    enum class Mode { Off, Weekly, Once };

    Mode mode = Mode::Off;
    // Bit 0 for Monday to bit 6 for Sunday; Weekly only.
    std::uint8_t days = 0x7f;
    int startMinute = 60;
    int stopMinute = 7 * 60;
    // Once: when its one window ends (seconds since the epoch), fixed when
    // the user chose it (armedOnce), so the window is known after a restart
    // and the schedule ends there for good.
    std::time_t onceEnd = 0;

    bool operator==(const QueueSchedule&) const = default;
};

// What the schedule makes of the queue.
enum class QueueState {
    // No schedule: the queue is the user's alone.
    Free,
    // Inside a window: waiting downloads run.
    Open,
    // Outside the windows: downloads are held paused, new ones added paused.
    Closed,
    // A once-only window is over: what it paused at its end stays paused,
    // and nothing more is held.
    Ended,
};

// The queue's state at one time and its next change.
struct QueueStep {
    QueueState state = QueueState::Free;
    // Nothing when the state holds for good.
    std::optional<std::time_t> changesAt;
    QueueState next = QueueState::Free;

    bool operator==(const QueueStep&) const = default;
};

// The Settings file's text: "<off|weekly|once> <days Monday first, 1 or 0>
// <HH:MM>-<HH:MM>", with the end of a once-only window after it, as in
// "weekly 1111100 22:00-06:00" or "once 1111111 01:00-07:00 1767225600".
std::string encodeQueueSchedule(const QueueSchedule& schedule);
// The default (off) for a text that is not such a text.
QueueSchedule decodeQueueSchedule(std::string_view text);

// `schedule` made once-only for the window that holds `now` or comes next.
QueueSchedule armedOnce(QueueSchedule schedule, std::time_t now);

// The state at `now` (local wall-clock time).
QueueStep queueStepAt(const QueueSchedule& schedule, std::time_t now);

}  // namespace vexel
