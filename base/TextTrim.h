// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace vexel {

// `text` without the characters at either end that `strip` is true for.
template <typename Strip>
std::string_view trimmedBy(std::string_view text, Strip strip) {
    while (!text.empty() && strip(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && strip(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// `text` without the characters at either end that are among `characters`.
std::string_view trimmedOf(std::string_view text, std::string_view characters);

}  // namespace vexel
