// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/SystemInfo.h"
#include "app/log/Logger.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Checks how the system is named from an os-release file, which lines GetApplicationVersion logs,
// and which language number belongs to each flag value. The os-release files are written into a
// sandbox, so the results do not depend on the machine running the tests.
TEST(SystemInfo, NamesTheSystemFromOsRelease)
{
    test::Sandbox sandbox;
    const auto path = sandbox.path("os-release");
    test::writeFile(path, "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(systemName(path), "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the plain NAME is taken, here also without quotes.
    test::writeFile(path, "NAME=Alpine\n");
    EXPECT_EQ(systemName(path), "Alpine");
    EXPECT_EQ(systemName(sandbox.path("missing")), std::nullopt);
}

TEST(SystemInfo, LogsSystemAndProgramLines)
{
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Logger::global().Init(sandbox.root(), "vexel_log", true);
    EXPECT_FALSE(GetApplicationVersion(sandbox.path("missing")));
    EXPECT_TRUE(GetApplicationVersion(sandbox.path("os-release")));
    const auto log = test::readFile(sandbox.path("vexel_log.txt"));
    EXPECT_NE(log.find(" OS information:Debian GNU/Linux 12 (bookworm)  64bit\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" Program Information: 0.0.1.4 64bit\n"), std::string::npos) << log;
    // The second search starts one past the first hit. Another match would mean that the failed
    // call with the missing file had logged a system line too.
    EXPECT_EQ(log.find("OS information:", log.find("OS information:") + 1), std::string::npos);
    // The logger is shared by the whole process, so logging is switched off again at the end.
    Logger::global().Init(sandbox.root(), "vexel_log", false);
}

TEST(SystemInfo, LanguageIdentifierFollowsTheChineseFlag)
{
    EXPECT_EQ(languageIdentifier(true), 2052);
    EXPECT_EQ(languageIdentifier(false), 1033);
}

}  // namespace
}  // namespace vexel
