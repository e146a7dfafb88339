// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "platform/DetachedProcess.h"
#include "platform/FrontEnd.h"
#include "platform/ProcessList.h"
#include "platform/ProgramLookup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;

pid_t parentOf(pid_t pid) {
    std::istringstream status(test::readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("PPid:", 0) == 0) {
            return static_cast<pid_t>(std::stol(line.substr(5)));
        }
    }
    return -1;
}

class FrontEndTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so m_mark already holds its path. Programs
    // started later inherit the variable.
    FrontEndTest() { ::setenv("VEXEL_FAKE_FRONT_END_MARK", m_mark.c_str(), 1); }

    // The body runs before m_sandbox is destroyed, so the mark file can still be read here.
    ~FrontEndTest() override {
        for (const pid_t pid : markedPids()) {
            ::kill(pid, SIGKILL);
        }
    }

    // A copy of the stand-in program under `name` in `folder`.
    std::string install(const std::string& folder, const std::string& name) {
        fs::create_directories(folder);
        const std::string path = folder + "/" + name;
        fs::copy_file(VEXEL_FAKE_FRONT_END, path, fs::copy_options::overwrite_existing);
        return path;
    }

    std::vector<pid_t> markedPids() const {
        std::vector<pid_t> pids;
        std::istringstream lines(test::readFile(m_mark));
        for (pid_t pid = 0; lines >> pid;) {
            pids.push_back(pid);
        }
        return pids;
    }

    std::vector<pid_t> waitForMarks(std::size_t count) const {
        // Polls for about 5 s (100 times 50 ms) and then returns whatever is there, so callers
        // check the count themselves.
        for (int i = 0; i < 100 && markedPids().size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return markedPids();
    }

    // Must stay above m_mark, whose initialiser uses it.
    test::Sandbox m_sandbox;
    std::string m_mark = m_sandbox.path("front-end.pids");
};

TEST_F(FrontEndTest, FindsProcessesByTheExactProgramName) {
    // Names differing only in case, and hostile names, do not count.
    const std::string exact = install(m_sandbox.path("bin"), kFrontEndName);
    const std::string other = install(m_sandbox.path("bin"), "ariang_native");
    // /proc/PID/stat wraps the program name in parentheses, so a name holding spaces and
    // parentheses can mislead a simple parser.
    const std::string hostile = install(m_sandbox.path("bin"), "(( a( AriaNg_Native");
    test::ChildProcess a({exact});
    test::ChildProcess b({other});
    test::ChildProcess c({hostile});
    // A program that has written its mark is past exec, so its own name is visible in /proc by
    // now.
    ASSERT_EQ(waitForMarks(3).size(), 3u);

    EXPECT_EQ(findProcessesByName(kFrontEndName), std::vector<pid_t>{a.pid()});
    // The beginning of a name is not a match.
    EXPECT_TRUE(findProcessesByName("AriaNg").empty());
}

TEST_F(FrontEndTest, StartsTheFrontEndFromTheProgramFolderOnlyWhenNoneRuns) {
    const std::string ownExecutable = m_sandbox.path("app/vexel");
    install(m_sandbox.path("app"), kFrontEndName);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    // None runs and none can be found: the caller shows its own window.
    EXPECT_FALSE(activateFrontEnd(m_sandbox.path("empty/vexel")));

    EXPECT_TRUE(activateFrontEnd(ownExecutable));
    const auto started = waitForMarks(1);
    ASSERT_EQ(started.size(), 1u);
    // Started detached: it is not our child, so no zombie is left behind.
    EXPECT_NE(parentOf(started[0]), ::getpid());
    EXPECT_EQ(findProcessesByName(kFrontEndName), started);

    // A front-end that already runs counts as success, and the mark file must not grow.
    EXPECT_TRUE(activateFrontEnd(ownExecutable));
    // There is no event to wait for when nothing should happen, so a wrongly started copy gets
    // time to leave its mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(markedPids(), started);
}

TEST_F(FrontEndTest, FallsBackToThePathAndReportsNothingWhenMissing) {
    const std::string pathDir = m_sandbox.path("path-bin");
    install(pathDir, kFrontEndName);
    EXPECT_EQ(findProgram(kFrontEndName, m_sandbox.path("empty/vexel")), "");
    ::setenv("PATH", ("/usr/bin:" + pathDir).c_str(), 1);
    // The same call now succeeds, so PATH is read at each call and not remembered from the first.
    EXPECT_EQ(findProgram(kFrontEndName, m_sandbox.path("empty/vexel")),
              pathDir + "/" + kFrontEndName);

    activateFrontEnd(m_sandbox.path("empty/vexel"));
    EXPECT_EQ(waitForMarks(1).size(), 1u);
}

TEST(DetachedProcess, ReportsAProgramThatCannotBeStarted) {
    // The failure must reach the caller as a result, although the program would have run detached.
    EXPECT_FALSE(startDetached("/nonexistent/AriaNg_Native", {}));
}

}  // namespace
}  // namespace vexel
