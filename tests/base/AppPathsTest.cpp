// SPDX-License-Identifier: MIT
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/AppPaths.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;

TEST(AppPaths, FormsPathsNextToTheExecutable) {
    struct Case {
        const char* exePath;
        const char* exeDir;
        const char* iniPath;
        const char* configDir;
    };
    const Case cases[] = {
        {"/opt/Vexel/vexel", "/opt/Vexel/", "/opt/Vexel/config/Vexel.ini", "/opt/Vexel/config"},
        // A folder named like the program is left alone.
        {"/home/ann/vexel/bin/vexel", "/home/ann/vexel/bin/",
         "/home/ann/vexel/bin/config/Vexel.ini", "/home/ann/vexel/bin/config"},
        // Another program name: every sibling is the program itself, so nothing is found.
        {"/opt/Vexel/vexel-copy", "/opt/Vexel/vexel-copy", "/opt/Vexel/vexel-copy",
         "/opt/Vexel/vexel-copy"},
    };
    for (const auto& c : cases) {
        const auto paths = AppPaths::forExecutable(c.exePath);
        EXPECT_EQ(paths.exeDir, c.exeDir) << c.exePath;
        EXPECT_EQ(paths.iniPath, c.iniPath) << c.exePath;
        EXPECT_EQ(paths.configDir, c.configDir) << c.exePath;
    }
    const auto paths = AppPaths::forExecutable("/opt/Vexel/vexel");
    EXPECT_EQ(paths.confPath, "/opt/Vexel/config/aria2.conf");
    EXPECT_EQ(paths.engineLogPath, "/opt/Vexel/config/aria2log.txt");
    EXPECT_EQ(paths.siblingPath("aria2c"), "/opt/Vexel/aria2c");
}

TEST(AppPaths, UsesTheConfigFolderNextToTheExecutableWhenItExists) {
    test::Sandbox sandbox;
    fs::create_directories(sandbox.path("app/config"));
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
    ASSERT_TRUE(paths.chooseConfigDir(sandbox.path("home")));
    EXPECT_EQ(paths.configDir, sandbox.path("app/config"));
    EXPECT_EQ(paths.iniPath, sandbox.path("app/config/Vexel.ini"));
    EXPECT_FALSE(fs::exists(sandbox.path("home/.Vexel")));
}

TEST(AppPaths, FallsBackToAPrivateFolderInTheHome) {
    test::Sandbox sandbox;
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
    ASSERT_TRUE(paths.chooseConfigDir(sandbox.path("home")));
    EXPECT_EQ(paths.configDir, sandbox.path("home/.Vexel"));
    EXPECT_EQ(paths.iniPath, sandbox.path("home/.Vexel/Vexel.ini"));
    EXPECT_EQ(paths.confPath, sandbox.path("home/.Vexel/aria2.conf"));
    EXPECT_EQ(paths.engineLogPath, sandbox.path("home/.Vexel/aria2log.txt"));
    EXPECT_EQ(paths.exeDir, sandbox.path("app/"));
    struct stat info {};
    ASSERT_EQ(::stat(paths.configDir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Found again on the next start.
    auto again = AppPaths::forExecutable(sandbox.path("app/vexel"));
    EXPECT_TRUE(again.chooseConfigDir(sandbox.path("home")));
}

TEST(AppPaths, FailsWhenTheHomeFolderCannotHoldIt) {
    test::Sandbox sandbox;
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
    EXPECT_FALSE(paths.chooseConfigDir(sandbox.path("no/such/home")));
}

TEST(AppPaths, ChoosesTheDownloadFolder) {
    test::Sandbox sandbox;
    fs::create_directories(sandbox.path("app"));
    fs::create_directories(sandbox.path("elsewhere"));
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));

    paths.chooseDownloadDir(sandbox.path("elsewhere"), sandbox.path("home"));
    EXPECT_EQ(paths.downloadDir, sandbox.path("elsewhere"));

    paths.chooseDownloadDir(sandbox.path("missing"), sandbox.path("home"));
    EXPECT_EQ(paths.downloadDir, sandbox.path("app/Download"));
    EXPECT_TRUE(isDirectory(sandbox.path("app/Download")));

    auto homeless = AppPaths::forExecutable(sandbox.path("gone/vexel"));
    homeless.chooseDownloadDir("", sandbox.path("home"));
    EXPECT_EQ(homeless.downloadDir, sandbox.path("home/Downloads"));
}

}  // namespace
}  // namespace vexel
