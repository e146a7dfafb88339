// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>

namespace vexel {

// The items of the settings dialog's two speed boxes, in their order.
constexpr std::array<const char*, 8> kSpeedItems = {"NO",    "128KB/s", "256KB/s", "512KB/s",
                                                    "1MB/s", "2MB/s",   "4MB/s",   "8MB/s"};

// The item that shows `limit` ("0", "128K", "1M", ...): "0" is "NO", any other
// limit is found as limit + "B/s", ignoring case. Nothing when no item matches.
std::optional<int> speedItemForLimit(const std::string& limit);

// The limit an item stands for: "0" for "NO", else the item less "B/s".
// Nothing for a text that is no item, so a typed text never reaches the engine.
std::optional<std::string> limitForSpeedItem(const std::string& itemText);

}  // namespace vexel
