// SPDX-License-Identifier: MIT
#include "core/schedule/SpeedPlan.h"
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/schedule/LocalTime.h"

namespace vexel {

namespace {

// Converts the weekly speed plan to and from its settings text and finds whether the limit holds
// now and when that changes. Each day is a mask of 24 bits, one for each local hour, and this
// constant is the mask with all of them set. limitStepAt settles the cases without a change first,
// then walks hour by hour through limitedAt.
constexpr std::uint32_t kWholeDay = 0xffffff;
// A week of hours and the day around a change of time: enough to meet
// every hour of the plan once.
constexpr int kHoursToSearch = 8 * 24;

bool limitedAt(const SpeedPlan& plan, std::time_t when) {
    const std::tm local = localTime(when);
    return (plan.hours[mondayIndex(local)] & (1u << local.tm_hour)) != 0;
}

std::optional<SpeedPlan> parse(std::string_view text) {
    SpeedPlan plan;
    // A day takes seven characters, a space and six digits, so a valid text has 51 characters with
    // "on" or 52 with "off".
    if (text.size() != 2 + 7 * 7 && text.size() != 3 + 7 * 7) {
        return std::nullopt;
    }
    const std::string_view flag = text.substr(0, text.size() - 7 * 7);
    if (flag != "on" && flag != "off") {
        return std::nullopt;
    }
    plan.on = flag == "on";
    for (std::size_t day = 0; day < 7; ++day) {
        const std::string_view part = text.substr(flag.size() + day * 7, 7);
        std::uint32_t hours = 0;
        const auto [end, error] =
            std::from_chars(part.data() + 1, part.data() + part.size(), hours, 16);
        // Comparing the end rejects a part such as " 00 0ff", where the number stops early at the
        // second space.
        if (part[0] != ' ' || error != std::errc() || end != part.data() + part.size() ||
            hours > kWholeDay) {
            return std::nullopt;
        }
        plan.hours[day] = hours;
    }
    return plan;
}

}  // namespace

std::string encodeSpeedPlan(const SpeedPlan& plan) {
    std::string text = plan.on ? "on" : "off";
    for (const std::uint32_t hours : plan.hours) {
        char part[8];
        std::snprintf(part, sizeof part, " %06x", static_cast<unsigned>(hours & kWholeDay));
        text += part;
    }
    return text;
}

SpeedPlan decodeSpeedPlan(std::string_view text) {
    return parse(text).value_or(SpeedPlan{});
}

LimitStep limitStepAt(const SpeedPlan& plan, bool limitedByHand, std::time_t now) {
    if (limitedByHand) {
        return {true, std::nullopt};
    }
    const auto every = [&](std::uint32_t value) {
        return std::all_of(plan.hours.begin(), plan.hours.end(),
                           [&](std::uint32_t hours) { return (hours & kWholeDay) == value; });
    };
    if (!plan.on || every(0)) {
        return {false, std::nullopt};
    }
    // A plan with the same value in every hour has no change to search for.
    if (every(kWholeDay)) {
        return {true, std::nullopt};
    }
    const bool limited = limitedAt(plan, now);
    // With Monday at 0000ff and now at Monday 07:30, bit 7 is set and the limit holds; at 08:00
    // bit 8 is clear, so the change is at 08:00.
    std::time_t hour = nextFullHour(now);
    for (int step = 0; step < kHoursToSearch; ++step, hour = nextFullHour(hour)) {
        if (limitedAt(plan, hour) != limited) {
            return {limited, hour};
        }
    }
    return {limited, std::nullopt};
}

}  // namespace vexel
