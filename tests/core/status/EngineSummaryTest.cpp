// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/status/EngineSummary.h"

namespace vexel {
namespace {

TEST(EngineSummaryTest, OneLinePerEngineWithTheCurrentMarkedAndTheStateWhenNotOnline) {
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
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
    EXPECT_EQ(trimmedSpeed(1536 * 1024).front(), '1') << "padding left in";
    EXPECT_EQ(engineSummary({}), "");
}

}  // namespace
}  // namespace vexel
