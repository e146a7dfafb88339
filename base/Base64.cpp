// SPDX-License-Identifier: MIT
#include "base/Base64.h"
#include <cstdint>

namespace vexel {

namespace {

// Converts between bytes and base64 text, using a character's position in one shared alphabet as
// its 6-bit value. Encoding works on groups of three bytes, while decoding collects bits and gives
// out a byte whenever eight are ready.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The unsigned casts stop bytes from 0x80 up from being sign-extended over their
        // neighbours. "Man" becomes 0x4d616e, which splits into 19, 22, 5 and 46: "TWFu".
        const std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                    static_cast<std::uint8_t>(bytes[i + 2]);
        out += kAlphabet[group >> 18 & 0x3f];
        out += kAlphabet[group >> 12 & 0x3f];
        out += kAlphabet[group >> 6 & 0x3f];
        out += kAlphabet[group & 0x3f];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) {
        return out;
    }
    // The absent bytes count as zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) {
        group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    }
    out += kAlphabet[group >> 18 & 0x3f];
    out += kAlphabet[group >> 12 & 0x3f];
    out += rest == 2 ? kAlphabet[group >> 6 & 0x3f] : '=';
    out += '=';
    return out;
}

std::string base64DecodeLenient(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const auto value = kAlphabet.find(c);
        if (value == std::string_view::npos) {
            break;
        }
        // Bits already given out are shifted off the top in time; that does no harm, as only the
        // lowest bitCount bits still matter.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        // For "TWE" the second character brings 12 bits, giving "M" with 4 left; the third makes
        // 10, giving "a", and the last 2 are dropped.
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace vexel
