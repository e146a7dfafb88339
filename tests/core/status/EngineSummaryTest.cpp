// SPDX-License-Identifier: MIT
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/status/EngineSummary.h"

namespace vexel {
namespace {

// Checks the text that lists the engines, one line each, and the totals line that can follow an
// engine's own line. Both take their words from the process-wide Translator, so a language file
// has to be loaded before either is called.
TEST(EngineSummaryTest, OneLinePerEngineWithTheCurrentMarkedAndTheStateWhenNotOnline) {
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
    // Each entry holds a name, a state, a speed text and whether it is the current engine. Seedbox
    // has a speed, but a state other than Online replaces it in the line.
    const std::vector<EngineSummaryEntry> engines = {
        {"This computer", EngineState::Online, trimmedSpeed(0), false},
        {"NAS", EngineState::Online, trimmedSpeed(1536 * 1024), true},
        {"Seedbox", EngineState::WrongSecret, trimmedSpeed(4096), false},
        {"Office", EngineState::CertificateChanged, "", false},
        {"Attic", EngineState::Offline, "", false},
    };
    const std::string summary = engineSummary(engines);
    EXPECT_EQ(summary, "This computer: " + trimmedSpeed(0) + "\n" + "\u25B8 NAS: " +
                           trimmedSpeed(1536 * 1024) + "\n" + "Seedbox: wrong secret\n" +
                           "Office: certificate changed\n" + "Attic: offline");
    // The comparison above calls trimmedSpeed on both sides and would not notice padding, so it is
    // tested directly here.
    EXPECT_EQ(trimmedSpeed(1536 * 1024).front(), '1') << "padding left in";
    EXPECT_EQ(engineSummary({}), "");
}

TEST(EngineSummaryTest, TotalsLineInBothLanguagesAndUnderItsEngine) {
    // 1258291 / 1048576 rounds to 1.20 and 30720 / 1024 is 30.0. The 9 stopped downloads do not
    // appear in the line.
    const GlobalStatus status{1258291, 30720, 2, 3, 9};
    const std::vector<std::pair<const char*, std::string>> cases{
        {"en.dat", "\u2193 1.20MB/s \u2191 30.0KB/s \u00B7 2 active, 3 waiting"},
        {"zh.dat",
         "\u2193 1.20MB/s \u2191 30.0KB/s \u00B7 2 \u4E2A\u8FDB\u884C\u4E2D\uFF0C3 "
         "\u4E2A\u7B49\u5F85\u4E2D"},
    };
    for (const auto& [file, expected] : cases) {
        // An empty Translator before each load keeps texts of the previous language from filling
        // gaps in the next.
        Translator::global() = Translator();
        ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
        EXPECT_EQ(totalsLine(status), expected) << file;
    }
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
    const std::string summary = engineSummary({
        {"This computer", EngineState::Online, trimmedSpeed(1258291), true, totalsLine(status)},
        {"NAS", EngineState::Online, trimmedSpeed(0), false},
    });
    // The totals stand below their engine, indented by two spaces. NAS has no totals and so gets
    // no second line.
    EXPECT_EQ(summary, "\u25B8 This computer: " + trimmedSpeed(1258291) + "\n  " +
                           totalsLine(status) + "\nNAS: " + trimmedSpeed(0));
}

}  // namespace
}  // namespace vexel
