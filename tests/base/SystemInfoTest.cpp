// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/Logger.h"
#include "base/SystemInfo.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// PRETTY_NAME is preferred even when NAME stands before it, and NAME serves when it is absent.
// Values are accepted with or without quotes. An unreadable path gives no name at all, not an
// empty one.
TEST(SystemInfo, NamesTheSystemFromOsRelease) {
    test::Sandbox sandbox;
    const auto path = sandbox.path("os-release");
    test::writeFile(path,
                    "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(systemName(path), "Debian GNU/Linux 12 (bookworm)");
    test::writeFile(path, "NAME=Alpine\n");
    EXPECT_EQ(systemName(path), "Alpine");
    EXPECT_EQ(systemName(sandbox.path("missing")), std::nullopt);
}

TEST(SystemInfo, LogsSystemAndProgramLines) {
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Logger::global().init(sandbox.root(), "vexel_log", true);
    // This failing call comes first on purpose: the count at the end shows that it left no system
    // line in the log.
    EXPECT_FALSE(logProgramInformation(sandbox.path("missing")));
    EXPECT_TRUE(logProgramInformation(sandbox.path("os-release")));
    const auto log = test::readFile(sandbox.path("vexel_log.txt"));
    EXPECT_NE(log.find(" OS information:Debian GNU/Linux 12 (bookworm)  64bit\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" Program Information: " VEXEL_VERSION " 64bit\n"), std::string::npos)
        << log;
    // The second search starts one character past the first match, so finding nothing means the
    // line was written once.
    EXPECT_EQ(log.find("OS information:", log.find("OS information:") + 1), std::string::npos);
    // The logger is shared by the whole process, so it is set up again with false before this
    // test's sandbox goes away.
    Logger::global().init(sandbox.root(), "vexel_log", false);
}

}  // namespace
}  // namespace vexel
