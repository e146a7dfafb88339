// SPDX-License-Identifier: MIT
#include "core/schedule/QueueSchedule.h"
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "core/schedule/LocalTime.h"

namespace vexel {

namespace {

using Mode = QueueSchedule::Mode;

// Bit 0 is Monday and bit 6 Sunday, the numbering mondayIndex gives; parseDays and
// encodeQueueSchedule use the same order.
constexpr std::uint8_t kEveryDay = 0x7f;
constexpr int kMinutesPerDay = 24 * 60;
constexpr std::array<std::pair<Mode, std::string_view>, 3> kModeNames = {{
    {Mode::Off, "off"},
    {Mode::Weekly, "weekly"},
    {Mode::Once, "once"},
}};

// Half-open: the queue is open at `start` and no longer at `end`.
struct Window {
    std::time_t start;
    std::time_t end;
};

// Equal times count as crossing, so 08:00-08:00 is a window of a whole day rather than an empty
// one.
bool crossesMidnight(const QueueSchedule& schedule) {
    return schedule.stopMinute <= schedule.startMinute;
}

// With 22:00-06:00 (1320 and 360) the end is taken on day `dayOffset` + 1. Day numbers that leave
// the month are fine, as mktime normalises them. Both ends are wall-clock times, so a
// daylight-saving change alters the window's length and not its displayed hours.
Window windowOn(const QueueSchedule& schedule, const std::tm& today, int dayOffset) {
    return {
        wallClockTime(today, dayOffset, schedule.startMinute),
        wallClockTime(today, dayOffset + (crossesMidnight(schedule) ? 1 : 0), schedule.stopMinute)};
}

// The windows that start on `days` from the day before `now` to a week
// after, in order. A window can reach into the next day, so yesterday's may
// still hold, and a week ahead always reaches the next start.
std::vector<Window> windowsAround(const QueueSchedule& schedule, std::uint8_t days,
                                  std::time_t now) {
    const std::tm today = localTime(now);
    std::vector<Window> windows;
    for (int offset = -1; offset <= 8; ++offset) {
        // The added 7 keeps the remainder from going negative: on a Monday, offset -1 gives (0 - 1
        // + 7) % 7 = 6, Sunday.
        const int weekday = (mondayIndex(today) + offset + 7) % 7;
        if ((days & (1u << weekday)) != 0) {
            windows.push_back(windowOn(schedule, today, offset));
        }
    }
    return windows;
}

// Windows that touch or overlap become one: the queue does not close
// between them.
std::vector<Window> merged(const std::vector<Window>& windows) {
    std::vector<Window> result;
    for (const Window& window : windows) {
        // Comparing with the last result alone is enough because the windows arrive in order of
        // start. Monday and Tuesday at 08:00-08:00 share Tuesday 08:00, so they become one window
        // ending on Wednesday.
        if (!result.empty() && window.start <= result.back().end) {
            result.back().end = std::max(result.back().end, window.end);
        } else {
            result.push_back(window);
        }
    }
    return result;
}

// The first merged window that has not ended decides: before its start the queue is closed until
// then, otherwise it is open until its end.
QueueStep weeklyStep(const QueueSchedule& schedule, std::time_t now) {
    if (schedule.days == 0) {
        return {QueueState::Closed, std::nullopt, QueueState::Closed};
    }
    // Whole days on every day: the queue never closes.
    if (schedule.days == kEveryDay && schedule.startMinute == schedule.stopMinute) {
        // Without this case the merged windows would stop at the last one built, and a closing
        // time about nine days ahead would be reported.
        return {QueueState::Open, std::nullopt, QueueState::Open};
    }
    for (const Window& window : merged(windowsAround(schedule, schedule.days, now))) {
        if (now < window.start) {
            return {QueueState::Closed, window.start, QueueState::Open};
        }
        if (now < window.end) {
            return {QueueState::Open, window.end, QueueState::Closed};
        }
    }
    return {QueueState::Closed, std::nullopt, QueueState::Closed};
}

// Only `onceEnd` is stored, so the start is worked out backwards from its local date: for
// 22:00-06:00 ending Tuesday 06:00 it is Monday 22:00. The chosen weekdays play no part.
QueueStep onceStep(const QueueSchedule& schedule, std::time_t now) {
    if (now >= schedule.onceEnd) {
        return {QueueState::Ended, std::nullopt, QueueState::Ended};
    }
    const std::tm endDay = localTime(schedule.onceEnd);
    const std::time_t start =
        wallClockTime(endDay, crossesMidnight(schedule) ? -1 : 0, schedule.startMinute);
    if (now < start) {
        return {QueueState::Closed, start, QueueState::Open};
    }
    return {QueueState::Open, schedule.onceEnd, QueueState::Ended};
}

std::string clockText(int minuteOfDay) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60, minuteOfDay % 60);
    return text;
}

// "HH:MM" with both numbers in range.
std::optional<int> parseClock(std::string_view text) {
    if (text.size() != 5 || text[2] != ':') {
        return std::nullopt;
    }
    int hour = -1;
    int minute = -1;
    const auto two = [](std::string_view digits, int& value) {
        const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value);
        // Requiring the whole text to be consumed refuses "7x", which from_chars would otherwise
        // read as 7.
        return error == std::errc() && end == digits.end();
    };
    // The lower bounds matter because from_chars accepts a minus sign: "-5:30" has the right
    // length and colon, but gives hour -5.
    if (!two(text.substr(0, 2), hour) || !two(text.substr(3, 2), minute) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59) {
        return std::nullopt;
    }
    return hour * 60 + minute;
}

// Seven characters, Monday first: "1111100" sets bits 0 to 4, giving 0x1f for Monday to Friday.
std::optional<std::uint8_t> parseDays(std::string_view text) {
    if (text.size() != 7) {
        return std::nullopt;
    }
    std::uint8_t days = 0;
    for (std::size_t day = 0; day < text.size(); ++day) {
        if (text[day] == '1') {
            days |= static_cast<std::uint8_t>(1u << day);
        } else if (text[day] != '0') {
            return std::nullopt;
        }
    }
    return days;
}

// Runs of spaces yield no empty words. The results are views into `text` and must not outlive it.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        // find gives npos after the last space, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) {
            result.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return result;
}

// Reads "weekly 1111100 22:00-06:00", with the end time as a fourth word for "once". One bad part
// rejects the whole text, so a half-read schedule is never returned.
std::optional<QueueSchedule> parse(std::string_view text) {
    const std::vector<std::string_view> parts = words(text);
    if (parts.size() < 3 || parts.size() > 4) {
        return std::nullopt;
    }
    QueueSchedule schedule;
    const auto mode = std::find_if(kModeNames.begin(), kModeNames.end(),
                                   [&](const auto& entry) { return entry.second == parts[0]; });
    const std::optional<std::uint8_t> days = parseDays(parts[1]);
    const std::size_t dash = parts[2].find('-');
    if (mode == kModeNames.end() || !days || dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> start = parseClock(parts[2].substr(0, dash));
    const std::optional<int> stop = parseClock(parts[2].substr(dash + 1));
    if (!start || !stop) {
        return std::nullopt;
    }
    schedule.mode = mode->first;
    schedule.days = *days;
    schedule.startMinute = *start;
    schedule.stopMinute = *stop;
    // Only a once-only schedule has an end, and it must have one.
    if ((schedule.mode == Mode::Once) != (parts.size() == 4)) {
        return std::nullopt;
    }
    if (parts.size() == 4) {
        long long end = 0;
        const auto [last, error] = std::from_chars(parts[3].begin(), parts[3].end(), end);
        if (error != std::errc() || last != parts[3].end() || end <= 0) {
            return std::nullopt;
        }
        schedule.onceEnd = static_cast<std::time_t>(end);
    }
    return schedule;
}

}  // namespace

// Writes the form that parse reads, so a change to either has to be matched in the other.
std::string encodeQueueSchedule(const QueueSchedule& schedule) {
    std::string text;
    for (const auto& [mode, name] : kModeNames) {
        if (mode == schedule.mode) {
            text = name;
        }
    }
    text += ' ';
    for (int day = 0; day < 7; ++day) {
        text += (schedule.days & (1u << day)) != 0 ? '1' : '0';
    }
    text += ' ' + clockText(schedule.startMinute) + '-' + clockText(schedule.stopMinute);
    if (schedule.mode == Mode::Once) {
        text += ' ' + std::to_string(static_cast<long long>(schedule.onceEnd));
    }
    return text;
}

// Malformed text, including an empty one, gives a default-constructed schedule.
QueueSchedule decodeQueueSchedule(std::string_view text) {
    return parse(text).value_or(QueueSchedule{});
}

// Takes the first window ending after `now`, on any weekday, so a window already running is used
// for its remainder. With 22:00-06:00 at 01:00, yesterday's window is chosen and the end is 06:00
// today.
QueueSchedule armedOnce(QueueSchedule schedule, std::time_t now) {
    schedule.mode = Mode::Once;
    for (const Window& window : windowsAround(schedule, kEveryDay, now)) {
        if (now < window.end) {
            schedule.onceEnd = window.end;
            break;
        }
    }
    return schedule;
}

QueueStep queueStepAt(const QueueSchedule& schedule, std::time_t now) {
    switch (schedule.mode) {
        case Mode::Off:
            return {};
        case Mode::Weekly:
            return weeklyStep(schedule, now);
        case Mode::Once:
            return onceStep(schedule, now);
    }
    return {};
}

}  // namespace vexel
