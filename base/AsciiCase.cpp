// SPDX-License-Identifier: MIT
#include "base/AsciiCase.h"

namespace vexel {

// Shifts just the bytes A to Z in a copy, so multi-byte UTF-8 characters stay intact.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace vexel
