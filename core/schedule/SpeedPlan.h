// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// The weekly plan of the hours in which the limited pair of speed limits holds.
struct SpeedPlan {
    bool on = false;
    // hours[day] (0 for Monday) has bit h set when the limited pair holds
    // from h:00 to h+1:00 local time.
    std::array<std::uint32_t, 7> hours{};

    bool operator==(const SpeedPlan&) const = default;
};

// Whether the limited pair holds at one time, and when that changes.
struct LimitStep {
    bool limited = false;
    // Nothing when it holds for good (or until the user changes it).
    std::optional<std::time_t> changesAt;

    bool operator==(const LimitStep&) const = default;
};

// The Settings file's text: "on" or "off", then each day's hours Monday
// first as six hexadecimal digits (bit 0 for 00:00 to 01:00), as in
// "on 0000ff 0000ff 0000ff 0000ff 0000ff 000000 000000".
std::string encodeSpeedPlan(const SpeedPlan& plan);
// The default (off, no hours) for a text that is not such a text.
SpeedPlan decodeSpeedPlan(std::string_view text);

// At `now` (local wall-clock time): the toggle turned on by hand holds
// without end, else the plan's hour.
LimitStep limitStepAt(const SpeedPlan& plan, bool limitedByHand, std::time_t now);

}  // namespace vexel
