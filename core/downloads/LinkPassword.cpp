// SPDX-License-Identifier: MIT
#include "core/downloads/LinkPassword.h"
#include <algorithm>
#include <cctype>

namespace vexel {

std::string withoutPassword(std::string_view link) {
    const auto start = link.find("://");
    // Only a scheme goes before it: a magnet's tracker parameter is no user part.
    const bool scheme = start != std::string_view::npos && start > 0 &&
                        std::all_of(link.begin(), link.begin() + start, [](unsigned char c) {
                            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                        });
    if (!scheme) {
        return std::string(link);
    }
    const std::size_t authority = start + 3;
    const std::size_t authorityEnd = std::min(link.find_first_of("/?#", authority), link.size());
    const std::size_t at = link.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < authority) {
        return std::string(link);
    }
    const std::size_t colon = link.substr(0, at).find(':', authority);
    if (colon == std::string_view::npos) {
        return std::string(link);
    }
    return std::string(link.substr(0, colon)) + std::string(link.substr(at));
}

}  // namespace vexel
