// SPDX-License-Identifier: MIT
#include "core/status/NotificationText.h"

namespace vexel {

namespace {

// Counts UTF-8 characters by skipping bytes of the form 10xxxxxx, which continue a character.
bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string cutNotificationText(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (isContinuationByte(text[pos])) {
            continue;
        }
        // True only at the 256th character's first byte, so the cut keeps the 255th whole.
        if (characters == kNotificationMaxCharacters) {
            return std::string(text.substr(0, pos));
        }
        ++characters;
    }
    return std::string(text);
}

}  // namespace vexel
