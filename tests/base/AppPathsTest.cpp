// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/AppPaths.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// Checks how paths are derived from the executable's location, the XDG variables, the
// user-dirs.dirs text and a config folder beside the program. The string rules are tested with
// tables of inputs and expected results, without touching the disk. The tests that choose or
// create folders work in a test::Sandbox and look at what really appears there. Where both are
// used, chooseFolders() runs before chooseDownloadDir(), and two tests set or clear the XDG
// variables themselves because these belong to the whole process.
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

TEST(AppPaths, BaseDirectoryVariables) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // A value that starts with a slash is returned as it stands; the others give the home folder
    // joined with the third argument. "~/state" is among the rejected ones, as expanding "~" is
    // the shell's work.
    const Case cases[] = {
        {nullptr, "/home/ann/.local/state"},
        {"", "/home/ann/.local/state"},
        // Relative values are invalid and ignored.
        {"state", "/home/ann/.local/state"},
        {"./state", "/home/ann/.local/state"},
        {"~/state", "/home/ann/.local/state"},
        {"/var/tmp/ann-state", "/var/tmp/ann-state"},
    };
    for (const auto& c : cases) {
        // The null check in the message matters: the first row's value is a null pointer, which
        // must not be streamed as text.
        EXPECT_EQ(xdgBaseDir(c.value, "/home/ann", ".local/state"), c.expected)
            << (c.value != nullptr ? c.value : "unset");
    }
}

TEST(AppPaths, DownloadFolderFromUserDirs) {
    struct Case {
        const char* text;
        // Empty means that the text names no usable folder, which is different from an empty path.
        std::optional<std::string> expected;
    };
    // The indented row shows that leading blanks, escaped quotes and a carriage return before the
    // newline are accepted. The variable's name must match in full, so XDG_DOWNLOAD_DIRS is not
    // taken for it. "$HOMEDownloads" fails because a slash has to follow $HOME.
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n",
         "/home/ann/下载"},
        {"XDG_DOWNLOAD_DIR=\"/srv/shared/downloads\"\n", "/srv/shared/downloads"},
        {"  XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\r\n", "/home/ann/My \"Files\""},
        // Only "$HOME/..." and absolute forms, in double quotes, are valid.
        {"XDG_DOWNLOAD_DIR=\"~/下载\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=$HOME/Downloads\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOMEDownloads\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", std::nullopt},
        {"#XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIRS=\"$HOME/Downloads\"\n", std::nullopt},
        {"", std::nullopt},
        // The last valid line wins; an invalid one after it changes nothing.
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\nXDG_DOWNLOAD_DIR=\"c\"\n",
         "/home/ann/b"},
        // The home folder itself is how xdg-user-dirs switches a folder off,
        // also when an earlier line named one.
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"/home/ann//\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ann/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(userDirsFolder(c.text, "XDG_DOWNLOAD_DIR", "/home/ann"), c.expected) << c.text;
    }
}

// Gives 0 when the path cannot be examined, so a missing folder fails the comparison with 0700.
// The mask keeps the permission bits and drops the file type.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(AppPaths, ChoosesTheFolders) {
    struct Case {
        const char* what;
        const char* configHome;  // nullptr: unset
        const char* stateHome;
        bool portable;
        const char* configDir;  // relative to the sandbox
        const char* stateDir;
    };
    // "{S}" stands for the sandbox's root, which is known only at run time. The relative row must
    // give the same folders as the unset one, and the portable row must win over variables that
    // are both valid.
    const Case cases[] = {
        {"XDG set", "{S}/cfg", "{S}/st", false, "cfg/vexel", "st/vexel"},
        {"XDG unset", nullptr, nullptr, false, "home/.config/vexel", "home/.local/state/vexel"},
        {"XDG empty", "", "", false, "home/.config/vexel", "home/.local/state/vexel"},
        {"XDG relative", "cfg", "st", false, "home/.config/vexel", "home/.local/state/vexel"},
        {"portable", "{S}/cfg", "{S}/st", true, "app/config", "app/config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sandbox for each row, so folders made by one row cannot help the next.
        test::Sandbox sandbox;
        const auto inSandbox = [&sandbox](const char* value) {
            std::string text = value;
            const auto at = text.find("{S}");
            // Text without the mark comes back unchanged, which keeps "" and "cfg" as they are in
            // the table. The 3 is the length of "{S}".
            return at == std::string::npos ? text : text.replace(at, 3, sandbox.root());
        };
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", c.configHome}, {"XDG_STATE_HOME", c.stateHome}}) {
            // Unset and empty are separate cases, so a null value removes the variable instead of
            // setting it to "". This also clears what the previous row set.
            if (value == nullptr) {
                ::unsetenv(name);
            } else {
                ::setenv(name, inSandbox(value).c_str(), 1);
            }
        }
        if (c.portable) {
            // The existing config folder beside the program is what makes the installation
            // portable, so it has to be there before chooseFolders() runs.
            fs::create_directories(sandbox.path("app/config"));
        }
        auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
        ASSERT_TRUE(paths.chooseFolders(sandbox.path("home")));
        EXPECT_EQ(paths.portable, c.portable);
        EXPECT_EQ(paths.configDir, sandbox.path(c.configDir));
        EXPECT_EQ(paths.stateDir, sandbox.path(c.stateDir));
        EXPECT_EQ(paths.iniPath, sandbox.path(c.configDir) + "/Vexel.ini");
        EXPECT_EQ(paths.confPath, sandbox.path(c.configDir) + "/aria2.conf");
        // Follows the state folder, whereas straight after forExecutable() the log path is still
        // in the config folder.
        EXPECT_EQ(paths.engineLogPath, sandbox.path(c.stateDir) + "/aria2log.txt");
        // The portable folder is left out because the test made it itself, with default
        // permissions.
        if (!c.portable) {
            EXPECT_EQ(modeOf(paths.configDir), 0700u);
            EXPECT_EQ(modeOf(paths.stateDir), 0700u);
        }
        EXPECT_FALSE(fs::exists(sandbox.path("home/.Vexel")));
        // Found again on the next start.
        auto again = AppPaths::forExecutable(sandbox.path("app/vexel"));
        // The folders exist by now, so this run must accept them as they are and arrive at the
        // same state folder.
        EXPECT_TRUE(again.chooseFolders(sandbox.path("home")));
        EXPECT_EQ(again.stateDir, paths.stateDir);
    }
}

TEST(AppPaths, FailsWhereNoFolderCanBeMade) {
    test::Sandbox sandbox;
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_FALSE(paths.chooseFolders(sandbox.path("no/such/home")));
    // A missing home folder must not be created along the way, not even its first part.
    EXPECT_FALSE(fs::exists(sandbox.path("no")));

    // Not even root can make a folder below a regular file.
    test::writeFile(sandbox.path("file"), "");
    ::setenv("XDG_STATE_HOME", sandbox.path("file/state").c_str(), 1);
    // XDG_CONFIG_HOME is still unset, so only the state folder is impossible here; one of the two
    // is enough to fail.
    EXPECT_FALSE(paths.chooseFolders(sandbox.path("home")));
}

TEST(AppPaths, ChoosesTheDownloadFolder) {
    test::Sandbox sandbox;
    fs::create_directories(sandbox.path("elsewhere"));
    const std::string home = sandbox.path("home");
    auto paths = AppPaths::forExecutable(sandbox.path("app/vexel"));
    ASSERT_TRUE(paths.chooseFolders(home));

    paths.chooseDownloadDir(sandbox.path("elsewhere"), home);
    EXPECT_EQ(paths.downloadDir, sandbox.path("elsewhere"));

    // A requested folder that does not exist is passed over for the one under the home folder. The
    // next check makes sure that the portable location was not created as a side effect.
    paths.chooseDownloadDir(sandbox.path("missing"), home);
    EXPECT_EQ(paths.downloadDir, sandbox.path("home/Downloads"));
    EXPECT_FALSE(fs::exists(sandbox.path("app/Download")));

    // Written only now, so that the call above had no such file to go by and fell back to
    // "Downloads".
    test::writeFile(sandbox.path("config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    paths.chooseDownloadDir("", home);
    EXPECT_EQ(paths.downloadDir, sandbox.path("home/下载"));

    // Portable: next to the executable, created, whatever the desktop says.
    fs::create_directories(sandbox.path("app/config"));
    // Needs a new object: `paths` chose its folders before app/config existed and is not portable.
    auto portable = AppPaths::forExecutable(sandbox.path("app/vexel"));
    ASSERT_TRUE(portable.chooseFolders(home));
    portable.chooseDownloadDir("", home);
    EXPECT_EQ(portable.downloadDir, sandbox.path("app/Download"));
    EXPECT_TRUE(isDirectory(sandbox.path("app/Download")));
}

TEST(AppPaths, WritableDownloadFolder) {
    test::Sandbox sandbox;
    // Neither "a" nor "a/b" is there beforehand, so missing parents have to be created too.
    EXPECT_TRUE(prepareWritableDirectory(sandbox.path("home/a/b")));
    EXPECT_TRUE(isDirectory(sandbox.path("home/a/b")));
    test::writeFile(sandbox.path("file"), "");
    EXPECT_FALSE(prepareWritableDirectory(sandbox.path("file/downloads")));
    // The path exists but is a regular file, so existence alone must not pass.
    EXPECT_FALSE(prepareWritableDirectory(sandbox.path("file")));
}

}  // namespace
}  // namespace vexel
