// SPDX-License-Identifier: MIT
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Logger.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using test::readFile;

// Runs the logger against real files in a sandbox and reads them back, split into lines by this
// helper. The tests cover when a file is written at all, the shape of a line, rotation, hostile
// content or file types in the log's place, and many threads at once. Most follow the same order:
// init names the folder, the file and whether logging is on, then write adds lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Logger, WritesNothingWithoutDeveloperMode) {
    test::Sandbox sandbox;
    Logger logger;
    logger.write("before init");
    logger.init(sandbox.root(), "vexel_log", false);
    // One message comes before init and one after it; with logging off, neither the held nor the
    // new one may create the file.
    logger.write("UPNP info(OnInitDialog): upnp is off");
    EXPECT_FALSE(std::filesystem::exists(sandbox.path("vexel_log.txt")));
}

TEST(Logger, FramesEachLineWithMonthDayAndTime) {
    test::Sandbox sandbox;
    Logger logger;
    // The folder does not exist yet, so the logger has to make it.
    logger.init(sandbox.path("new-folder"), "vexel_log", true);
    logger.write("UPNP info(OnInitDialog): upnp is off");
    const auto lines = linesOf(readFile(sandbox.path("new-folder/vexel_log.txt")));
    ASSERT_EQ(lines.size(), 1u);
    // regex_match must cover the whole line, so anything before the date or after the message
    // fails the test.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d\d-\d\d \d\d:\d\d:\d\d UPNP info\(OnInitDialog\): upnp is off)")))
        << lines[0];
}

TEST(Logger, KeepsLinesWrittenBeforeInitWhenEnabled) {
    test::Sandbox sandbox;
    Logger logger;
    logger.write("language info: chinsee user");
    logger.init(sandbox.root(), "vexel_log", true);
    logger.write("after");
    const auto lines = linesOf(readFile(sandbox.path("vexel_log.txt")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("language info: chinsee user"), std::string::npos);
}

TEST(Logger, AppendsAcrossRuns) {
    test::Sandbox sandbox;
    for (const char* run : {"first run", "second run"}) {
        // Each pass has its own logger, destroyed before the next one starts, which stands for two
        // runs of the program.
        Logger logger;
        logger.init(sandbox.root(), "vexel_log", true);
        logger.write(run);
    }
    const auto lines = linesOf(readFile(sandbox.path("vexel_log.txt")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first run"), std::string::npos);
    EXPECT_NE(lines[1].find("second run"), std::string::npos);
}

TEST(Logger, RotationReplacesTheOlderFile) {
    test::Sandbox sandbox;
    Logger logger;
    logger.init(sandbox.root(), "vexel_log", true, 1000);
    const std::string payload(80, 'x');
    for (int i = 0; i < 35; ++i) {
        logger.write("line " + std::to_string(i) + " " + payload);
    }
    const auto current = readFile(sandbox.path("vexel_log.txt"));
    const auto older = readFile(sandbox.path("vexel_log1.txt"));
    EXPECT_LT(current.size(), 1000u);
    EXPECT_GE(older.size(), 1000u);
    EXPECT_LT(older.size(), 1200u);
    // Three rotations happened; the older file holds the lines just before the current ones.
    EXPECT_NE(older.find("line 27 "), std::string::npos);
    EXPECT_NE(current.find("line 34 "), std::string::npos);
    // Just one older file is kept; each rotation replaces it.
    EXPECT_FALSE(std::filesystem::exists(sandbox.path("vexel_log2.txt")));
}

TEST(Logger, ControlCharactersInAMessageAreEscapedSoItStaysOneLine) {
    test::Sandbox sandbox;
    Logger logger;
    logger.init(sandbox.root(), "vexel_log", true);
    // A handed-over link that tries to forge an entry of its own.
    logger.write("add uri: http://x/a\r\n01-01 00:00:00 forged\t\x01\x7f end");
    const auto lines = linesOf(readFile(sandbox.path("vexel_log.txt")));
    ASSERT_EQ(lines.size(), 1u);
    // The raw string looks for the escapes as visible text, a backslash followed by r, and not for
    // the control characters themselves.
    EXPECT_NE(lines[0].find(R"(add uri: http://x/a\r\n01-01 00:00:00 forged\t\x01\x7f end)"),
              std::string::npos)
        << lines[0];
}

TEST(Logger, NeitherALinkNorAFifoInTheLogsPlaceIsWritten) {
    test::Sandbox sandbox;
    const std::string outside = sandbox.path("outside.txt");
    test::writeFile(outside, "someone else's file\n");
    const std::string folder = sandbox.path("state");
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/vexel_log.txt").c_str()), 0);
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((folder + "/vexel_fifo.txt").c_str(), 0600), 0);
    for (const char* name : {"vexel_log", "vexel_fifo"}) {
        Logger logger;
        // A FIFO with a reader would take the lines; with none, the open must not wait.
        logger.init(folder, name, true);
        logger.write("a line");
    }
    EXPECT_EQ(readFile(outside), "someone else's file\n");
    // The link must also still be there: replacing it with a new file would spare the target but
    // is not wanted either.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/vexel_log.txt"));
}

TEST(Logger, ManyThreadsWriteWholeLines) {
    test::Sandbox sandbox;
    Logger logger;
    logger.init(sandbox.root(), "vexel_log", true);
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run; the
        // logger is shared by reference.
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i) {
                logger.write("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                             std::string(100, 'a' + t));
            }
        });
    }
    // All threads must have finished before the file is read, or lines would be missing from the
    // count.
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = linesOf(readFile(sandbox.path("vexel_log.txt")));
    // No size limit is passed to init, and the 4000 lines come to about 535,000 bytes. They must
    // all be in one file, so a default limit below that would make this check fail.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Group 2 is the first letter and \2{99} its 99 repeats, together the 100 letters a thread
    // writes. Two lines mixed into one another would break the run or the frame.
    const std::regex whole(R"(\d\d-\d\d \d\d:\d\d:\d\d thread (\d) line \d+ ([a-h])\2{99})");
    for (const auto& line : lines) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    }
}

}  // namespace
}  // namespace vexel
