// SPDX-License-Identifier: MIT
#include <map>

#include <gtest/gtest.h>

#include "core/engine/SecretGenerator.h"

namespace vexel {
namespace {

TEST(SecretGeneratorTest, DrawsOnlyFromTheAlphabetAtTheLength) {
    // The settings dialog's generator: 20 characters of 37 (the 0 twice).
    constexpr std::string_view kSettingsAlphabet = "01234567890qwertyuiopasdfghjklzxcvbnm";
    for (const auto& [alphabet, length] : {std::pair{SecretGenerator::kLowercase, std::size_t{16}},
                                           std::pair{kSettingsAlphabet, std::size_t{20}}}) {
        const std::string secret = SecretGenerator::generate(alphabet, length);
        ASSERT_EQ(secret.size(), length);
        EXPECT_EQ(secret.find_first_not_of(alphabet), std::string::npos) << secret;
    }
    EXPECT_NE(SecretGenerator::generate(SecretGenerator::kLowercase, 16),
              SecretGenerator::generate(SecretGenerator::kLowercase, 16));
    EXPECT_EQ(SecretGenerator::generate({}, 16), "");
}

TEST(SecretGeneratorTest, EveryLetterComesUpAboutEquallyOften) {
    // 26 does not divide 256: a plain modulo would favour the first four letters
    // by about 10 %, well beyond the spread of 260,000 draws.
    const std::string text = SecretGenerator::generate(SecretGenerator::kLowercase, 260000);
    std::map<char, int> counts;
    for (const char c : text) {
        ++counts[c];
    }
    ASSERT_EQ(counts.size(), 26u);
    for (const auto& [letter, count] : counts) {
        EXPECT_NEAR(count, 10000, 500) << letter;
    }
}

}  // namespace
}  // namespace vexel
