// SPDX-License-Identifier: MIT
#include "tests/core/schedule/BerlinTime.h"
#include <cstdlib>

namespace vexel::test {

void BerlinTime::SetUp() {
    // A zone that was not set leaves m_savedZone empty, which tells TearDown to unset TZ again.
    if (const char* zone = std::getenv("TZ")) {
        m_savedZone = zone;
    }
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

void BerlinTime::TearDown() {
    if (m_savedZone) {
        setenv("TZ", m_savedZone->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// tm counts years from 1900 and months from 0. With isDst at -1, mktime itself decides whether
// summer time holds in the zone in force.
std::time_t wallClock(int year, int month, int day, int hour, int minute, int isDst) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = isDst;
    return std::mktime(&local);
}

}  // namespace vexel::test
