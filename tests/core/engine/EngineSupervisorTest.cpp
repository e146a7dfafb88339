// SPDX-License-Identifier: MIT
#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/engine/EngineProcess.h"
#include "core/engine/EngineSupervisor.h"
#include "platform/ProgramLookup.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the supervisor reported, collected from its thread.
struct Reports {
    // Guards the members below: the hooks fill them on the supervisor's thread while the test
    // waits on its own.
    std::mutex lock;
    std::condition_variable changed;
    // PIDs passed to the started hook. An engine that never listens is missing here when a port
    // was given to hooks().
    std::vector<pid_t> starts;
    // Parallel to starts: startTimes[1] belongs to starts[1].
    std::vector<Clock::time_point> startTimes;
    // exits, restarting and endings grow together in the exited hook, so one index names the same
    // ending in all three.
    std::vector<std::string> exits;
    std::vector<bool> restarting;
    std::vector<EngineSupervisor::Ending> endings;
    // PIDs the listening hook was asked about. This is how a test learns the PID of an engine that
    // was never reported as started.
    std::vector<pid_t> asked;
    std::string gaveUp;
    // Separate from the text, because an empty gaveUp could not tell a call without output from no
    // call.
    bool gaveUpCalled = false;

    // With a port, the engine listens once that port accepts a connection.
    EngineSupervisor::Hooks hooks(int port = 0) {
        EngineSupervisor::Hooks hooks;
        // With port 0 the listening hook stays unset, and the started reports then do not depend
        // on any port.
        if (port != 0) {
            hooks.listening = [this, port](pid_t pid) {
                {
                    const std::lock_guard guard(lock);
                    // The hook is asked again and again about the same engine. Comparing with the
                    // last entry keeps one entry per engine.
                    if (asked.empty() || asked.back() != pid) {
                        asked.push_back(pid);
                    }
                }
                // The lock is released before the probe, so a test checking its predicate is not
                // held up by it. The limit of 1 ms keeps each question short.
                return test::waitForPort(port, 1ms);
            };
        }
        hooks.started = [this](pid_t pid) {
            const std::lock_guard guard(lock);
            starts.push_back(pid);
            startTimes.push_back(Clock::now());
            changed.notify_all();
        };
        hooks.exited = [this](const EngineSupervisor::Ending& ending) {
            const std::lock_guard guard(lock);
            exits.push_back(ending.how);
            restarting.push_back(ending.restarting);
            endings.push_back(ending);
            changed.notify_all();
        };
        hooks.gaveUp = [this](const std::string& lines) {
            const std::lock_guard guard(lock);
            gaveUp = lines;
            gaveUpCalled = true;
            changed.notify_all();
        };
        // The hooks hold a pointer to this object, so it has to outlive the supervisor. The tests
        // declare Reports first, which makes it the last of the two to be destroyed.
        return hooks;
    }

    // The predicate runs with the lock held, so it may read the members but must not lock again.
    // The result is false if the limit passes with the predicate still unmet.
    template <typename Predicate>
    bool waitFor(Predicate done, std::chrono::milliseconds limit = 10s) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, done);
    }
};

std::string engine() {
    return findProgram(EngineProcess::kEngineName, "");
}

// Gone, or a zombie that whoever adopted it has not reaped yet.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the PID exists. A zombie still does, which
    // is why its state is read next.
    if (::kill(pid, 0) != 0) {
        return true;
    }
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The line looks like "1234 (aria2c) Z 1": the name may itself contain a parenthesis, so the
    // last one is taken, and the state letter stands two characters after it.
    const auto close = stat.rfind(')');
    return close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0;
}

TEST(EngineSupervisorTest, KilledEngineIsReapedReportedAndStartedAgain) {
    test::Sandbox sandbox;
    test::TestEngine config(sandbox.path("engine"));
    Reports reports;
    EngineSupervisor::Timing timing;
    // Short pauses keep the test quick. The first value is the pause that the gap is measured
    // against below.
    timing.backOff = {100ms, 200ms};
    EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"),
                                reports.hooks(), timing);
    ASSERT_EQ(supervisor.start(), 0);
    ASSERT_TRUE(reports.waitFor([&] { return reports.starts.size() == 1; }));
    const pid_t first = reports.starts[0];
    EXPECT_EQ(supervisor.pid(), first);

    EXPECT_FALSE(EngineSupervisor::hasEnded(first));
    // Read before the signal is sent, so the measured gap covers the whole pause and cannot come
    // out too short.
    const Clock::time_point killed = Clock::now();
    ::kill(first, SIGKILL);
    ASSERT_TRUE(reports.waitFor([&] { return reports.starts.size() == 2; }));
    // The ending is reported before the next start, so it is already there when the second start
    // has been seen.
    EXPECT_EQ(reports.exits, std::vector<std::string>{"signal KILL"});
    EXPECT_TRUE(reports.restarting[0]);
    EXPECT_NE(reports.starts[1], first);
    // Reaped: no zombie is left behind.
    EXPECT_TRUE(processGone(first));
    EXPECT_TRUE(EngineSupervisor::hasEnded(first));
    const auto gap = reports.startTimes[1] - killed;
    EXPECT_GE(gap, 100ms) << "the first pause of the back-off";
    EXPECT_LT(gap, 2s);
    EXPECT_TRUE(test::waitForPort(config.rpcPort(), 10s)) << "the new engine serves RPC";

    const pid_t second = reports.starts[1];
    // Has to come before the signal. Otherwise the supervisor could see the engine end first,
    // count a failure and report a second exit.
    supervisor.expectExit();
    ::kill(second, SIGTERM);
    supervisor.stop(5s);
    // Checked without a loop: when stop() returns, the engine must already be gone.
    EXPECT_TRUE(processGone(second));
    EXPECT_EQ(reports.exits.size(), 1U) << "an asked-for exit is no failure";
}

TEST(EngineSupervisorTest, EngineThatKeepsFailingIsGivenUpWithItsLastOutput) {
    test::Sandbox sandbox;
    // An option value the engine refuses: it ends at once with code 28.
    test::TestEngine config(sandbox.path("engine"), {{"split", "bogus"}});
    Reports reports;
    EngineSupervisor::Timing timing;
    // The failure limit and window are left alone here, so the five starts expected below rest on
    // the supervisor's defaults.
    timing.backOff = {50ms, 100ms, 200ms, 400ms, 800ms};
    EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"),
                                reports.hooks(), timing);
    const Clock::time_point begun = Clock::now();
    // The option is refused only after the process exists, so start() still returns 0.
    ASSERT_EQ(supervisor.start(), 0) << "the process itself starts";
    ASSERT_TRUE(reports.waitFor([&] { return reports.gaveUpCalled; }));
    const auto took = Clock::now() - begun;

    EXPECT_EQ(reports.starts.size(), 5U);
    EXPECT_EQ(reports.exits, std::vector<std::string>(5, "exit code 28"));
    // Only the last of the five endings is not followed by a new start. Five starts have four
    // pauses between them, 50 + 100 + 200 + 400 = 750 ms, and the 800 ms pause is never reached.
    EXPECT_EQ(reports.restarting, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_GE(took, 50ms + 100ms + 200ms + 400ms) << "the back-off between the starts";
    // The text handed over carries the engine's own output, which names the refused option.
    EXPECT_NE(reports.gaveUp.find("split"), std::string::npos) << reports.gaveUp;
    supervisor.stop(1s);
}

TEST(EngineSupervisorTest, FailuresOutsideTheWindowAreForgotten) {
    test::Sandbox sandbox;
    test::TestEngine config(sandbox.path("engine"), {{"split", "bogus"}});
    Reports reports;
    EngineSupervisor::Timing timing;
    // The pause is longer than the 100 ms window. When an engine fails, the failure before it is
    // at least 150 ms old and no longer counts, so the tally stays at one.
    timing.backOff = {150ms};
    timing.failureWindow = 100ms;
    timing.maxFailures = 2;
    EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"),
                                reports.hooks(), timing);
    ASSERT_EQ(supervisor.start(), 0);
    // If old failures still counted, the second one would reach the limit of two, and four endings
    // would never be seen.
    ASSERT_TRUE(reports.waitFor([&] { return reports.exits.size() >= 4; }));
    EXPECT_FALSE(reports.gaveUpCalled) << "one failure per window never reaches two";
    supervisor.stop(1s);
}

TEST(EngineSupervisorTest, EngineThatNeverListensIsEndedAndStartedAgain) {
    test::Sandbox sandbox;
    // The engine opens its input file before it listens: a FIFO with no
    // writer keeps it waiting there for good.
    const std::string fifo = sandbox.path("download.session");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::TestEngine config(sandbox.path("engine"), {{"input-file", fifo}});
    Reports reports;
    EngineSupervisor::Timing timing;
    timing.backOff = {100ms, 100ms};
    // This limit is what the reported "no answer within 1000 ms" is made from.
    timing.listenLimit = 1s;
    // Three, so that the two endings awaited below stay under the limit and both announce a
    // restart.
    timing.maxFailures = 3;
    EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"),
                                reports.hooks(config.rpcPort()), timing);
    ASSERT_EQ(supervisor.start(), 0);
    // Each round takes the one-second limit, the ending of the engine and a pause, hence more time
    // than the default ten seconds.
    ASSERT_TRUE(reports.waitFor([&] { return reports.exits.size() == 2; }, 20s));
    EXPECT_TRUE(reports.starts.empty()) << "never reported as started";
    // An ASSERT, because the next check indexes asked[0]. A second PID gets in only when another
    // engine was started and asked about.
    ASSERT_GE(reports.asked.size(), 2U) << "started again after the first was ended";
    EXPECT_TRUE(processGone(reports.asked[0])) << "the silent engine was ended and reaped";
    for (const auto& ending : reports.endings) {
        // silent separates an engine the supervisor ended for not answering from one that ended by
        // itself.
        EXPECT_TRUE(ending.silent);
        EXPECT_EQ(ending.how, "no answer within 1000 ms");
    }
    EXPECT_EQ(reports.restarting, (std::vector<bool>{true, true}));
    supervisor.stop(1s);
    // A further engine may have been started after the second ending; stop() must not leave that
    // one behind either.
    EXPECT_TRUE(processGone(reports.asked.back()));
}

TEST(EngineSupervisorTest, StopKillsAnEngineThatOutlivesTheGrace) {
    test::Sandbox sandbox;
    // A fake engine, as aria2 always ends on SIGTERM: it ignores the signal.
    const std::string fake = sandbox.path("stubborn-engine");
    std::FILE* script = std::fopen(fake.c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("#!/bin/sh\ntrap '' TERM\nexec sleep 60\n", script);
    std::fclose(script);
    ::chmod(fake.c_str(), 0700);
    Reports reports;
    EngineSupervisor supervisor(fake, sandbox.path("aria2.conf"), sandbox.path("console.log"),
                                reports.hooks());
    ASSERT_EQ(supervisor.start(), 0);
    ASSERT_TRUE(reports.waitFor([&] { return !reports.starts.empty(); }));
    const pid_t started = reports.starts[0];
    // Until the script has set its trap and become sleep.
    for (const auto until = Clock::now() + 5s;
         Clock::now() < until && test::readFile("/proc/" + std::to_string(started) + "/comm") !=
                                     "sleep\n";) {
        std::this_thread::sleep_for(10ms);
    }
    const Clock::time_point asked = Clock::now();
    supervisor.stop(300ms);
    const auto took = Clock::now() - asked;
    EXPECT_GE(took, 300ms) << "SIGTERM alone ended it";
    EXPECT_LT(took, 10s);
    EXPECT_TRUE(processGone(started)) << "killed and reaped";
    EXPECT_TRUE(reports.exits.empty()) << "a stop is no failure";
}

TEST(EngineSupervisorTest, ListeningEngineIsStartedAndOneThatDiesIsNoSilentOne) {
    test::Sandbox sandbox;
    for (const bool refusesOption : {false, true}) {
        SCOPED_TRACE(refusesOption ? "ends at once" : "listens");
        std::map<std::string, std::string> options;
        if (refusesOption) {
            options["split"] = "bogus";
        }
        test::TestEngine config(sandbox.path(refusesOption ? "bad" : "good"), options);
        Reports reports;
        EngineSupervisor::Timing timing;
        // Longer than either run needs, so no second start gets mixed into the reports.
        timing.backOff = {5s};
        timing.listenLimit = 5s;
        EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"),
                                    reports.hooks(config.rpcPort()), timing);
        const Clock::time_point begun = Clock::now();
        ASSERT_EQ(supervisor.start(), 0);
        if (refusesOption) {
            ASSERT_TRUE(reports.waitFor([&] { return !reports.exits.empty(); }));
            EXPECT_EQ(reports.exits[0], "exit code 28");
            EXPECT_FALSE(reports.endings[0].silent);
            // An ending noticed only when listenLimit ran out would take at least five seconds.
            // Staying below four shows that the exit itself was noticed.
            EXPECT_LT(Clock::now() - begun, 4s) << "an engine that ended is not waited for";
        } else {
            ASSERT_TRUE(reports.waitFor([&] { return reports.starts.size() == 1; }));
            EXPECT_TRUE(reports.exits.empty());
        }
        // started is called for the engine that listens and not for the one that ends before it
        // does.
        EXPECT_TRUE(reports.starts.empty() == refusesOption);
        // The thread's end takes the engine with it.
        supervisor.stop(100ms);
    }
}

TEST(EngineSupervisorTest, EngineThatCannotStartFailsTheFirstStart) {
    test::Sandbox sandbox;
    Reports reports;
    EngineSupervisor supervisor(sandbox.path("missing/aria2c"), sandbox.path("aria2.conf"),
                                sandbox.path("console.log"), reports.hooks());
    // The failure of the first start comes back as the return value, and no started report is made
    // for it.
    EXPECT_EQ(supervisor.start(), ENOENT);
    EXPECT_TRUE(reports.starts.empty());
    EXPECT_EQ(supervisor.pid(), -1);
}

TEST(EngineSupervisorTest, EngineEndsWhenTheProgramIsKilled) {
    test::Sandbox sandbox;
    test::TestEngine config(sandbox.path("engine"));
    // A copy of this process starts the engine through a supervisor and is
    // then killed, as a crash or kill -9 would end the program.
    int pipeEnds[2];
    // Created before the fork so that both processes share it; it brings the engine's PID back to
    // the test.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // SIGKILL runs no destructor, so the engine's end cannot come from the supervisor's
        // clean-up in this process. No reports are needed here, hence the empty hooks.
        EngineSupervisor supervisor(engine(), config.confPath(), sandbox.path("console.log"), {});
        supervisor.start();
        const pid_t enginePid = supervisor.pid();
        (void)!::write(pipeEnds[1], &enginePid, sizeof enginePid);
        ::pause();
        ::_exit(0);
    }
    pid_t enginePid = -1;
    // Blocks until the child has written. A PID is small enough for a pipe to pass it in one
    // piece, so a shorter read is an error.
    ASSERT_EQ(::read(pipeEnds[0], &enginePid, sizeof enginePid),
              static_cast<ssize_t>(sizeof enginePid));
    ASSERT_GT(enginePid, 0);
    // Waiting until the engine serves makes sure that a later end is due to the kill and not to a
    // failed start.
    ASSERT_TRUE(test::waitForPort(config.rpcPort(), 10s));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);

    bool gone = false;
    // Polls every 20 ms for up to three seconds, since the engine's end follows the kill with some
    // delay.
    for (const auto until = Clock::now() + 3s; Clock::now() < until && !gone;) {
        // The engine is no child of this process: once it ended, init reaps it.
        gone = processGone(enginePid);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone) << "the engine outlived the killed program";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace vexel
