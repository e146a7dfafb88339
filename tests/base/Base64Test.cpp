// SPDX-License-Identifier: MIT
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Base64.h"

namespace vexel {
namespace {

// Checks the encoder against fixed pairs, then the lenient decoder against the encoder's own
// output, and last the decoder on damaged or foreign text. The fixed pairs matter because a round
// trip alone would not notice an alphabet that both sides had wrong in the same way.
TEST(Base64, EncodesWithTheStandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe\x3e\x3f", 5), "AP/+Pj8="},
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytes), encoded);
    }
}

TEST(Base64, LenientDecodingReadsBackEveryEncoding) {
    // Every byte value, and every length of the last group.
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    // Takes the last bytes of the table, from none to all 256, so each remainder of the length by
    // three, and with it each form of padding, occurs many times.
    for (std::size_t length = 0; length <= all.size(); ++length) {
        const std::string bytes = all.substr(all.size() - length);
        EXPECT_EQ(base64DecodeLenient(base64Encode(bytes)), bytes) << "length " << length;
    }
}

TEST(Base64, LenientDecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
    // Whole bytes gathered before the stop are kept and leftover bits dropped: "QUI" holds 18 bits
    // and gives two bytes, while "Q" holds 6 and gives none. "QU_D" stops after 12 bits, which
    // leaves "A". The last row passes its length because the text contains a NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QUI", "AB"},
        {"QQ==", "A"},
        {"QQ", "A"},
        {"Q", ""},
        {"QUJDRA", "ABCD"},
        {"QUJD=RUZH", "ABC"},
        {"QUJD RUZH", "ABC"},
        {"QUJD\nRUZH", "ABC"},
        {"+/+/", "\xfb\xff\xbf"},
        {"-QUJD", ""},
        // the URL-safe alphabet is not this one
        {"QU_D", "A"},
        {std::string("QUJD\0RUZH", 9), "ABC"},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(base64DecodeLenient(text), bytes) << "text: " << text;
    }
}

}  // namespace
}  // namespace vexel
