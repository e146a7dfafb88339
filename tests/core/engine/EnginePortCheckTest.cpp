// SPDX-License-Identifier: MIT
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/engine/EnginePortCheck.h"
#include "core/rpc/RpcClient.h"
#include "platform/linux/ListeningProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using Holder = EnginePortCheck::Holder;
using test::Sandbox;

// Runs the check of who holds the engine's RPC port against files on disk, a live engine and a
// plain Python listener. The first test gives argument lists straight to namesConfPath; the others
// need something listening on the port before checkEnginePort and isOurEngine have anything to
// judge. In these tests a listener counts as our stray only if the program, the configuration path
// and the user all fit. The stray test depends on its order: port free, engine started,
// classified, answering RPC, stopped, port free again.
TEST(EnginePortCheck, ConfPathArgumentMatchesTheSameFileHoweverSpelled) {
    Sandbox sandbox;
    const std::string folder = sandbox.path("cfg (1)");
    const std::string conf = folder + "/aria2.conf";
    std::filesystem::create_directories(folder);
    test::writeFile(conf, "");
    test::writeFile(sandbox.path("other.conf"), "");
    std::filesystem::create_directory_symlink(folder, sandbox.path("link"));

    // workingDir is what a relative path is resolved against. The bare name aria2.conf matches
    // with the folder given and fails with an empty one, because then nothing says which
    // aria2.conf is meant.
    struct Case {
        std::vector<std::string> arguments;
        std::string workingDir;
        bool expected;
    };
    // The first rows reach one file by a link, by dot-dot and by a relative name. The later rows
    // are near misses: the path without its option, the option without a value, a longer option
    // name that only begins the same way, and an empty value.
    for (const Case& c : std::vector<Case>{
             {{"aria2c", "--conf-path", conf}, "", true},
             {{"aria2c", "--conf-path=" + conf}, "", true},
             {{"aria2c", "--conf-path", sandbox.path("link/aria2.conf")}, "", true},
             {{"aria2c", "--conf-path", folder + "/../cfg (1)/./aria2.conf"}, "", true},
             {{"aria2c", "--conf-path", "aria2.conf"}, folder, true},
             {{"aria2c", "--conf-path", "aria2.conf"}, "", false},
             {{"aria2c", "--conf-path", sandbox.path("other.conf")}, "", false},
             // aria2 keeps the last one.
             {{"aria2c", "--conf-path", conf, "--conf-path", sandbox.path("other.conf")},
              "",
              false},
             {{"aria2c", conf}, "", false},
             {{"aria2c", "--conf-path"}, "", false},
             {{"aria2c", "--conf-pathx=" + conf}, "", false},
             {{"aria2c", "--conf-path="}, folder, false},
         }) {
        // The brackets show where each argument ends, which matters because the folder name
        // contains a space.
        std::string line;
        for (const auto& argument : c.arguments) {
            line += "[" + argument + "]";
        }
        SCOPED_TRACE(line + " in [" + c.workingDir + "]");
        EXPECT_EQ(namesConfPath(c.arguments, c.workingDir, conf), c.expected);
    }
    // A file not there yet is compared by its cleaned-up path.
    EXPECT_TRUE(namesConfPath({"aria2c", "--conf-path", sandbox.path("gone/./a.conf")}, "",
                              sandbox.path("gone/a.conf")));
}

TEST(EnginePortCheck, StrayEngineOfOursIsFoundAndStopsWithItsSessionSaved) {
    Sandbox sandbox;
    test::TestEngine engine(sandbox.path("stray (1) engine"));
    const auto port = static_cast<std::uint16_t>(engine.rpcPort());
    const std::string session = sandbox.path("stray (1) engine/config/download.session");
    // Nothing listens yet, so the result is Free whatever path and user are passed.
    EXPECT_EQ(checkEnginePort(port, engine.confPath(), ::getuid()).holder, Holder::Free);

    ASSERT_TRUE(engine.start());
    // Kept as a number because the check after the stop still asks about this PID.
    const pid_t pid = engine.process()->pid();
    const EnginePortCheck stray = checkEnginePort(port, engine.confPath(), ::getuid());
    EXPECT_EQ(stray.holder, Holder::OurStray);
    EXPECT_EQ(stray.pid, pid);
    // Another installation's engine, or another user's.
    EXPECT_EQ(checkEnginePort(port, sandbox.path("aria2.conf"), ::getuid()).holder,
              Holder::Foreign);
    // The engine runs under the test's own user, so any other user ID has to turn the result to
    // Foreign.
    EXPECT_EQ(checkEnginePort(port, engine.confPath(), ::getuid() + 1).holder, Holder::Foreign);

    EXPECT_TRUE(isOurEngine(port, pid));
    // The test process is alive but does not hold the port, so a living PID alone is not enough.
    EXPECT_FALSE(isOurEngine(port, ::getpid()));

    // With no session file before the stop, finding one afterwards proves that this shutdown wrote
    // it.
    ASSERT_FALSE(std::filesystem::exists(session));
    // The port opens before the engine sets up its signal handlers; an answer
    // means it runs its loop, and SIGTERM then shuts it down in order.
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(engine.secret(), port));
    ASSERT_TRUE(rpc.getGlobalStat().is_object());
    EXPECT_TRUE(stopProcess(pid, std::chrono::seconds(5)));
    // Saved on SIGTERM: the engine shut down in order, not killed.
    EXPECT_TRUE(std::filesystem::exists(session));
    EXPECT_EQ(checkEnginePort(port, engine.confPath(), ::getuid()).holder, Holder::Free);
    // The same port and PID gave true above; with the engine gone the pair no longer holds.
    EXPECT_FALSE(isOurEngine(port, pid));
}

TEST(EnginePortCheck, ListenerThatIsNoEngineIsForeignEvenWithOurConfPath) {
    Sandbox sandbox;
    const std::string conf = sandbox.path("aria2.conf");
    test::writeFile(conf, "");
    const int port = test::freeTcpPort();
    // Python hands everything after the script to it in sys.argv. The port is argv[1], while
    // --conf-path and the path do nothing except appear on the command line, as they would for an
    // engine. The sleep keeps the socket open during the checks.
    test::ChildProcess listener({"/usr/bin/python3", "-c",
                                 "import socket, sys, time\n"
                                 "s = socket.socket()\n"
                                 "s.bind(('127.0.0.1', int(sys.argv[1])))\n"
                                 "s.listen()\n"
                                 "time.sleep(30)\n",
                                 std::to_string(port), "--conf-path", conf});
    ASSERT_TRUE(test::waitForPort(port, std::chrono::seconds(10)));

    EXPECT_EQ(checkEnginePort(static_cast<std::uint16_t>(port), conf, ::getuid()).holder,
              Holder::Foreign);
    // isOurEngine gets no configuration path and accepts this PID for the port although the
    // program is Python. Telling an engine from another program is left to checkEnginePort.
    EXPECT_TRUE(isOurEngine(static_cast<std::uint16_t>(port), listener.pid()));
}

}  // namespace
}  // namespace vexel
