// SPDX-License-Identifier: MIT
#include "base/PercentDecoding.h"

namespace vexel {

// Decodes percent escapes in one left-to-right pass, asking hexDigitValue about the two bytes
// after each "%" and copying whatever is not an escape.
int hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first, so a cut-off "%4" at the end is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
            hexDigitValue(text[i + 2]) >= 0) {
            decoded +=
                static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            // Skips both digits, so output is not decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace vexel
