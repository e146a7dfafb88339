// SPDX-License-Identifier: MIT
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/RegularFile.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Every read below returns at once: a FIFO with no writer, opened the usual
// way, would keep the test waiting until ctest's time limit.
TEST(RegularFile, ReadsRegularFilesAndRefusesEverythingElseWithoutBlocking) {
    test::Sandbox sandbox;
    const std::string file = sandbox.path("file");
    test::writeFile(file, "content");
    const std::string fifo = sandbox.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(sandbox.path("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(file.c_str(), sandbox.path("link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), sandbox.path("link-to-fifo").c_str()), 0);

    // error is the errno value expected when content is nullopt; it is not looked at after a
    // successful read.
    struct Case {
        const char* name;
        FileLinks links;
        std::optional<std::string> content;
        int error;
    };
    // Refuse concerns the link itself and gives ELOOP even though the target is a regular file.
    // With Follow the target decides, so the link to the FIFO fails with EINVAL just like the
    // FIFO.
    const Case cases[] = {
        {"file", FileLinks::Refuse, "content", 0},
        {"fifo", FileLinks::Follow, std::nullopt, EINVAL},
        {"fifo", FileLinks::Refuse, std::nullopt, EINVAL},
        {"folder", FileLinks::Follow, std::nullopt, EISDIR},
        {"link-to-file", FileLinks::Follow, "content", 0},
        {"link-to-file", FileLinks::Refuse, std::nullopt, ELOOP},
        {"link-to-fifo", FileLinks::Follow, std::nullopt, EINVAL},
        {"missing", FileLinks::Follow, std::nullopt, ENOENT},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Cleared for each case, so that a value left by the one before cannot pass for the
        // expected error.
        errno = 0;
        EXPECT_EQ(readRegularFile(sandbox.path(each.name), each.links), each.content);
        if (!each.content) {
            EXPECT_EQ(errno, each.error);
        }
    }
    EXPECT_EQ(readRegularFile("/dev/zero"), std::nullopt) << "a device never ends";
}

TEST(RegularFile, SizeBoundAndProcFiles) {
    test::Sandbox sandbox;
    const std::string file = sandbox.path("file");
    test::writeFile(file, std::string(100000, 'x'));
    // The bound is inclusive: 100000 bytes pass with a limit of 100000, and a limit of 99999
    // refuses the file with EFBIG instead of returning a shortened text.
    EXPECT_EQ(readRegularFile(file, FileLinks::Follow, 100000)->size(), 100000u);
    errno = 0;
    EXPECT_EQ(readRegularFile(file, FileLinks::Follow, 99999), std::nullopt);
    EXPECT_EQ(errno, EFBIG);
    // /proc reports a size of 0 and is read to its end all the same.
    const auto status = readRegularFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
}

}  // namespace
}  // namespace vexel
