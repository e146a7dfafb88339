// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// Decides which copied texts are offered as downloads: one link of a kind the
// engine takes (hasLinkScheme, as the hand-over), not copied by Vexel itself,
// and not offered already within the last minute. No clipboard here: the
// caller reads it and says whether the copy was its own.
class ClipboardLinkFilter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A link copied again within this time is not offered again.
    static constexpr std::chrono::seconds kRepeatWindow{60};

    explicit ClipboardLinkFilter(Clock clock = &std::chrono::steady_clock::now);

    // The link to offer for `text`, its surrounding whitespace trimmed;
    // nothing when it is no single link, an own copy, or a recent repeat.
    // An offered link counts as seen from now.
    std::optional<std::string> linkToOffer(std::string_view text, bool ownCopy);

private:
    Clock m_clock;
    // Offered links and when; entries older than kRepeatWindow are dropped.
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> m_offered;
};

}  // namespace vexel
