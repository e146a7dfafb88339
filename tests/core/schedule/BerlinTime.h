// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vexel::test {

// Runs a test in Berlin's time zone (a change of time in March and October),
// whatever the machine's zone, and puts the zone back after it.
class BerlinTime : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::optional<std::string> m_savedZone;
};

// A local wall-clock time of the zone in force; `isDst` picks one of the two
// times an hour repeated by the change back to winter time.
std::time_t wallClock(int year, int month, int day, int hour, int minute, int isDst = -1);

}  // namespace vexel::test
