// SPDX-License-Identifier: MIT
#include "core/settings/SpeedItems.h"
#include <algorithm>
#include <cctype>

namespace vexel {

namespace {

// Maps limit texts to positions in kSpeedItems and item texts back to limits. Both directions go
// through findItem(), which ignores case, so they agree as long as position 0 stays the item for
// the limit "0".
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // bytes above 127, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<int> findItem(const std::string& text) {
    for (std::size_t i = 0; i < kSpeedItems.size(); ++i) {
        if (equalIgnoringCase(kSpeedItems[i], text)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> speedItemForLimit(const std::string& limit) {
    if (limit == "0") {
        return 0;
    }
    return findItem(limit + "B/s");
}

std::optional<std::string> limitForSpeedItem(const std::string& itemText) {
    const auto index = findItem(itemText);
    if (!index) {
        return std::nullopt;
    }
    if (*index == 0) {
        return std::string("0");
    }
    // The list's spelling is used, not the caller's, so "1mb/s" gives "1M". Three is the length of
    // "B/s": "128KB/s" has seven characters and keeps the first four, "128K".
    const std::string item = kSpeedItems[*index];
    return item.substr(0, item.size() - 3);
}

}  // namespace vexel
