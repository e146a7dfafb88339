// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/SettingsFile.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using test::readFile;
using test::writeFile;

// The parser takes an optional sign and then leading digits, and stops at the first other
// character, so "12abc" gives 12. Text without a digit there, such as "abc" or a lone "-", gives 0
// rather than an error. 99999999999 does not fit an int and is held at 2147483647 instead of
// wrapping.
TEST(SettingsFile, ReadsIntegersLikeProfileFunctions) {
    const std::pair<const char*, int> cases[] = {
        {"5", 5},   {"-20", -20}, {"+7", 7}, {"12abc", 12},
        {"abc", 0}, {"", 0},      {"-", 0},  {"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseProfileInt(text), expected) << text;
    }
}

// Section and key match whatever their case: "windowtop" finds " WindowTop = 10 " under [vexel].
// The 99 under [Other] comes first in the file and must not win. Blanks around key and value, the
// carriage return and the enclosing quotes are not part of what is returned.
TEST(SettingsFile, ReadsKeysOfItsSectionOnly) {
    test::Sandbox sandbox;
    const auto path = sandbox.path("Vexel.ini");
    writeFile(path,
              "[Other]\r\nwindowtop=99\r\n[vexel]\r\n WindowTop = 10 \r\ndir=\"/srv/down\"\r\n");
    const SettingsFile settings(path);
    EXPECT_EQ(settings.readInt("windowtop", -1), 10);
    EXPECT_EQ(settings.readInt("windowleft", -1), -1);
    EXPECT_EQ(settings.readText("dir", ""), "/srv/down");
    // A file that does not exist reads like one without the key: the caller's default comes back.
    EXPECT_EQ(SettingsFile(sandbox.path("missing.ini")).readInt("upnp", 1), 1);
}

// A download folder of about a hundred Chinese characters is longer than the
// values profile files used to hold; it must come back byte for byte, beside
// the keys around it.
TEST(SettingsFile, LongValuesRoundTripWhole) {
    test::Sandbox sandbox;
    const auto path = sandbox.path("Vexel.ini");
    std::string folder = "/srv/用户/";
    for (int i = 0; i < 16; ++i) {
        folder += "下载的文件夹";
    }
    // The prefix takes 12 bytes in UTF-8 and each of the 16 rounds adds six characters of three
    // bytes, so 12 + 288 = 300.
    ASSERT_EQ(folder.size(), 300u);

    writeFile(path, "[Vexel]\nupnp=0\ndir=old\nwindowtop=4\n");
    const SettingsFile settings(path);
    ASSERT_TRUE(settings.writeText("dir", folder));
    EXPECT_EQ(settings.readText("dir", ""), folder);
    EXPECT_EQ(readFile(path), "[Vexel]\nupnp=0\ndir=" + folder + "\nwindowtop=4\n");
    // Written by hand, quoted, far longer still.
    const std::string quoted(5000, 'q');
    writeFile(path, "[Vexel]\ndir=\"" + quoted + "\"\r\n");
    // The settings object was made before this content was written, so a read has to look at the
    // file again.
    EXPECT_EQ(settings.readText("dir", ""), quoted);
}

TEST(SettingsFile, FirstWriteCreatesAPrivateFile) {
    test::Sandbox sandbox;
    const auto path = sandbox.path("Vexel.ini");
    ASSERT_TRUE(SettingsFile(path).writeInt("windowleft", -20));
    EXPECT_EQ(readFile(path), "[Vexel]\nwindowleft=-20\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A key that exists is replaced where it stands. A new one goes after the last key of [Vexel],
// before the blank line that parts it from [Other], whose own windowtop stays 7.
TEST(SettingsFile, WriteChangesOneKeyAndKeepsEveryOtherLine) {
    test::Sandbox sandbox;
    const auto path = sandbox.path("Vexel.ini");
    writeFile(path, "; kept comment\n[Vexel]\nupnp=1\nwindowtop=3\n\n[Other]\nwindowtop=7\n");
    const SettingsFile settings(path);
    ASSERT_TRUE(settings.writeInt("windowtop", 5));
    ASSERT_TRUE(settings.writeText("isshowwidget", "0"));
    EXPECT_EQ(readFile(path),
              "; kept comment\n[Vexel]\nupnp=1\nwindowtop=5\nisshowwidget=0\n\n[Other]\n"
              "windowtop=7\n");
    EXPECT_EQ(settings.readInt("windowtop", -1), 5);
}

// A write creates the file but not its parent folder, and reports the failure by its return value.
TEST(SettingsFile, WriteFailsWithoutTheFolder) {
    test::Sandbox sandbox;
    EXPECT_FALSE(SettingsFile(sandbox.path("missing/Vexel.ini")).writeInt("upnp", 0));
}

}  // namespace
}  // namespace vexel
