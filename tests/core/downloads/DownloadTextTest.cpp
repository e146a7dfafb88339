// SPDX-License-Identifier: MIT
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/DownloadText.h"

namespace vexel {
namespace {

// Checks the words shown for remaining time and for engine error codes against the real language
// files. The text functions read the process-wide Translator, so a test loads a language with
// use() before it asks for text, and TearDown puts an empty Translator back for whatever test runs
// next. Error texts are looked up by code and fall back to the engine's own message.
class DownloadTextTest : public ::testing::Test {
protected:
    void use(const char* file) {
        // Starting from an empty Translator keeps lines of the previously loaded language from
        // filling gaps in this one.
        Translator::global() = Translator();
        // A failed ASSERT here leaves use() but not the calling test, which goes on with an empty
        // Translator.
        ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
    }
    void TearDown() override { Translator::global() = Translator(); }
};

TEST_F(DownloadTextTest, TimeLeftInEachLanguage) {
    // The two largest units are shown, the second padded to two digits and the rest dropped: 2 h
    // 10 min 59 s is 7859 seconds and reads "2 h 10 min". The cases sit on both sides of each
    // change of unit, such as 3599 and 3600.
    const struct {
        const char* file;
        std::optional<std::uint64_t> seconds;
        const char* text;
    } kCases[] = {
        {"en.dat", 0, "0 s"},
        {"en.dat", 3, "3 s"},
        {"en.dat", 59, "59 s"},
        {"en.dat", 60, "1 min 00 s"},
        {"en.dat", 245, "4 min 05 s"},
        {"en.dat", 3599, "59 min 59 s"},
        {"en.dat", 3600, "1 h 00 min"},
        {"en.dat", 2 * 3600 + 10 * 60 + 59, "2 h 10 min"},
        {"en.dat", 24 * 3600 - 1, "23 h 59 min"},
        {"en.dat", 24 * 3600, "1 d 00 h"},
        {"en.dat", 100 * 24 * 3600 + 4 * 3600, "100 d 04 h"},
        {"en.dat", std::nullopt, "∞"},
        {"zh.dat", 245, "4 分 05 秒"},
        {"zh.dat", 2 * 3600 + 10 * 60, "2 小时 10 分"},
        {"zh.dat", 3 * 24 * 3600, "3 天 00 小时"},
        {"zh.dat", std::nullopt, "∞"},
    };
    for (const auto& c : kCases) {
        use(c.file);
        EXPECT_EQ(DownloadText::timeLeft(c.seconds), c.text)
            << c.file << " " << (c.seconds ? std::to_string(*c.seconds) : "unknown");
    }
}

TEST_F(DownloadTextTest, EveryErrorCodeHasWordsInBothLanguages) {
    for (const char* file : {"en.dat", "zh.dat"}) {
        use(file);
        // A new set for each language, so a text counts as a repeat within its own file.
        // insert().second is false when two codes share the same words.
        std::set<std::string> seen;
        for (int code = 1; code <= 32; ++code) {
            const std::string text = DownloadText::error(std::to_string(code), "engine words");
            EXPECT_NE(text, "engine words") << file << " " << code;
            EXPECT_FALSE(text.starts_with("No Translation:")) << file << " " << code;
            EXPECT_TRUE(seen.insert(text).second) << file << " " << code << " repeats " << text;
        }
    }
}

TEST_F(DownloadTextTest, ErrorsVexelHasNoWordsForKeepTheEngineMessage) {
    use("en.dat");
    // The code must be a whole number that has a text. std::stoi would read " 3" and "03x" as 3,
    // and the twenty-digit code does not fit in 64 bits; all of these keep the engine's message.
    const struct {
        const char* code;
        const char* message;
        const char* text;
    } kCases[] = {
        {"3", "Resource not found", "The file was not found on the server."},
        {"9", "", "There is not enough disk space."},
        {"0", "nothing wrong", "nothing wrong"},
        {"33", "a newer engine's code", "a newer engine's code"},
        {"-1", "m", "m"},
        {"03x", "m", "m"},
        {" 3", "m", "m"},
        {"", "no code", "no code"},
        {"99999999999999999999", "m", "m"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DownloadText::error(c.code, c.message), c.text) << "'" << c.code << "'";
    }
    // A language file without the line: the engine's words, not a missing key.
    Translator::global() = Translator();
    EXPECT_EQ(DownloadText::error("3", "Resource not found"), "Resource not found");
}

}  // namespace
}  // namespace vexel
