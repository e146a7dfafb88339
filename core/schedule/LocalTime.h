// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>

namespace vexel {

// Wall-clock arithmetic through the C library's time zone (TZ, else
// /etc/localtime), so a day with a daylight-saving change is 23 or 25 hours
// long and a time that the change skips comes out as the time after it.

// The local date and time of `when`.
std::tm localTime(std::time_t when);
// `minuteOfDay` (0 to 1439) on the day `dayOffset` days after the local date
// of `day`.
std::time_t wallClockTime(const std::tm& day, int dayOffset, int minuteOfDay);
// 0 for Monday to 6 for Sunday.
int mondayIndex(const std::tm& day);
// The next full local hour after `when`.
std::time_t nextFullHour(std::time_t when);
// "Mon 07:00", in English for the log whatever the locale.
std::string formatWallClock(std::time_t when);

}  // namespace vexel
