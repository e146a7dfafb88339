// SPDX-License-Identifier: MIT
#include "core/schedule/LocalTime.h"
#include <array>
#include <cstdio>

namespace vexel {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

std::time_t wallClockTime(const std::tm& day, int dayOffset, int minuteOfDay) {
    std::tm wanted{};
    wanted.tm_year = day.tm_year;
    wanted.tm_mon = day.tm_mon;
    wanted.tm_mday = day.tm_mday + dayOffset;
    wanted.tm_hour = minuteOfDay / 60;
    wanted.tm_min = minuteOfDay % 60;
    // Let mktime find whether daylight saving holds on that day.
    wanted.tm_isdst = -1;
    return std::mktime(&wanted);
}

int mondayIndex(const std::tm& day) {
    return (day.tm_wday + 6) % 7;
}

std::time_t nextFullHour(std::time_t when) {
    // Stepping real seconds rather than asking mktime for hour + 1 keeps the
    // hour that a change back to winter time repeats.
    const std::tm local = localTime(when);
    return when + 3600 - local.tm_min * 60 - local.tm_sec;
}

std::string formatWallClock(std::time_t when) {
    static constexpr std::array<const char*, 7> kDays = {"Mon", "Tue", "Wed", "Thu",
                                                         "Fri", "Sat", "Sun"};
    const std::tm local = localTime(when);
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d:%02d", kDays[mondayIndex(local)], local.tm_hour,
                  local.tm_min);
    return text;
}

}  // namespace vexel
