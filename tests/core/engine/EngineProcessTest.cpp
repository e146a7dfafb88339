// SPDX-License-Identifier: MIT
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/engine/EngineConfig.h"
#include "core/engine/EngineProcess.h"
#include "platform/ProgramLookup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using test::readFile;
using test::Sandbox;
using test::writeFile;

// Starts programs through EngineProcess and judges the result from outside: /proc for a running
// aria2c, the error number and log text for starts that fail, the wait status for a script that
// ends at once. The started process is a child of the test, so a test that gets one running has to
// reap it with waitpid. Whatever it wants from /proc must be read before that, because the entries
// vanish with the process. For some tests makeExecutable puts a file named aria2c next to the
// program path given to startAndLog.
void makeExecutable(const std::string& path, const std::string& content) {
    writeFile(path, content);
    ::chmod(path.c_str(), 0755);
}

// Stops an engine the test started through EngineProcess, by its PID.
void stopEngine(pid_t pid) {
    ::kill(pid, SIGTERM);
    // 500 rounds of 10 ms give the engine about five seconds to end in order before SIGKILL.
    for (int i = 0; i < 500; ++i) {
        // With WNOHANG the call returns 0 while the engine runs and its PID once it is reaped.
        // After that the number may belong to another process, so no further signal may be sent.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(EngineProcessTest, EngineGetsItsArgumentsUnchangedAndRunsHidden) {
    Sandbox sandbox;
    // A folder name a shell would split or expand.
    const std::string folder = sandbox.path("a b \"c\" $(x) 'd'");
    test::TestEngine engine(folder);
    // The resolved path is kept because the command line is later compared with it byte for byte.
    const std::string aria2c = findProgram(EngineProcess::kEngineName, "");
    ASSERT_FALSE(aria2c.empty());
    // A descriptor the program holds open must not reach the engine.
    const int held = ::open(sandbox.path("held.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    // Opened without O_CLOEXEC, so the descriptor would survive fork and exec unless EngineProcess
    // prevents it.
    ASSERT_GE(held, 0);

    EngineProcess process;
    ASSERT_EQ(process.start(aria2c, engine.confPath()), 0);
    const pid_t pid = process.pid();
    ASSERT_GT(pid, 0);
    // Stored and not asserted here: a failed ASSERT leaves the test at once and would leave the
    // engine running. The checks follow after stopEngine.
    const bool listening = test::waitForPort(engine.rpcPort(), std::chrono::seconds(10));

    const std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> fds;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        // A descriptor may close between the listing and the read. With an error code the link
        // then comes back empty and nothing is thrown.
        std::error_code error;
        fds.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    }
    std::error_code error;
    const auto out = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/1", error);
    stopEngine(pid);
    ::close(held);

    EXPECT_TRUE(listening) << "the engine read the prepared file and serves RPC on its port";
    // In cmdline a NUL ends each argument. The length 13 is 1 + 11 + 1, both NULs around
    // --conf-path; without it the string would stop at the first NUL and be empty.
    EXPECT_EQ(cmdline, aria2c + std::string("\0--conf-path\0", 13) + engine.confPath() + '\0');
    EXPECT_EQ(out, "/dev/null");
    for (const auto& target : fds) {
        EXPECT_EQ(target.find("held.txt"), std::string::npos);
    }
}

TEST(EngineProcessTest, MissingEngineReportsTheErrorNumber) {
    Sandbox sandbox;
    test::LogCapture log;
    const char* oldPath = ::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    ::setenv("PATH", sandbox.root().c_str(), 1);
    EngineProcess process;
    // The search covers the program's own folder and PATH. Both now point into a sandbox without
    // an aria2c, so an installed one cannot be found.
    const int error = process.startAndLog(sandbox.path("vexel"), sandbox.path("aria2.conf"));
    ::setenv("PATH", savedPath.c_str(), 1);

    // ENOENT is 2 on Linux, the number that ends the expected log line.
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(process.pid(), -1);
    EXPECT_NE(log.text().find("aria2 error: starting aria2c.exe failed:2\n"), std::string::npos)
        << log.text();
}

TEST(EngineProcessTest, EngineThatCannotRunReportsTheErrorNumber) {
    Sandbox sandbox;
    test::LogCapture log;
    // Executable, but no program: the kernel refuses it and no shell steps in.
    makeExecutable(sandbox.path("aria2c"), "not a program\n");
    EngineProcess process;
    EXPECT_EQ(process.startAndLog(sandbox.path("vexel"), sandbox.path("aria2.conf")), ENOEXEC);
    EXPECT_NE(log.text().find("aria2 error: starting aria2c.exe failed:" + std::to_string(ENOEXEC)),
              std::string::npos);
}

TEST(EngineProcessTest, SuccessLineSaysOnlyThatTheProcessWasCreated) {
    Sandbox sandbox;
    test::LogCapture log;
    // An engine that ends at once still counts as started. It lies next to the
    // program, so it is taken before the aria2c on PATH.
    makeExecutable(sandbox.path("aria2c"), "#!/bin/sh\nexit 28\n");
    EngineProcess process;
    ASSERT_EQ(process.startAndLog(sandbox.path("vexel"), sandbox.path("aria2.conf")), 0);
    int status = 0;
    // Getting the PID back shows that a child was really created, and it waits until the status is
    // final.
    ASSERT_EQ(::waitpid(process.pid(), &status, 0), process.pid());
    EXPECT_EQ(WEXITSTATUS(status), 28);
    EXPECT_NE(
        log.text().find("aria2 info: starting aria2c.exe succeed, but it may exit later beause "
                        "of some errors\n"),
        std::string::npos);
}

}  // namespace
}  // namespace vexel
