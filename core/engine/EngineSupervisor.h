// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "core/engine/EngineProcess.h"

namespace vexel {

// Keeps the engine running: starts it on a thread of its own, learns of its
// exit the moment it happens (a pidfd, not the next poll), reaps it and starts
// it again after a growing pause. An engine that does not listen within a
// limit is ended and counts as failed as well. After too many failures in a
// short time it stops trying. The engine is started from that thread, which
// lives until stop(), so the engine also ends when the program is killed.
class EngineSupervisor {
public:
    struct Timing {
        // The pause before the n-th restart within the failure window.
        std::vector<std::chrono::milliseconds> backOff{
            std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
            std::chrono::seconds(8), std::chrono::seconds(16)};
        std::chrono::milliseconds failureWindow{std::chrono::minutes(10)};
        // This many unasked exits within the window and no restart follows.
        std::size_t maxFailures = 5;
        // An engine that does not listen this long after its start is ended
        // (one blocked opening a FIFO named as its input file, say).
        std::chrono::milliseconds listenLimit{std::chrono::seconds(10)};
    };

    // How an engine that was not asked to end ended.
    struct Ending {
        // In words of the log: "exit code 28", "signal KILL", "no answer within 10 s".
        std::string how;
        // Another start follows.
        bool restarting = false;
        // It never listened and was ended here; `lastLines` then holds the
        // last lines it wrote.
        bool silent = false;
        std::string lastLines;
    };

    // Thread: every hook runs on the supervisor's thread, never on the
    // user-interface thread; a hook may block briefly (the RPC port check).
    struct Hooks {
        // Before every start: the port check and the configuration file.
        std::function<void()> beforeStart;
        // Whether the engine started as `pid` listens now: a quick check,
        // asked again until it does, the engine ends, or the listen limit
        // passes. Unset: every engine counts as listening at once.
        std::function<bool(pid_t)> listening;
        // After every start, once the engine listens, with its pid.
        std::function<void(pid_t)> started;
        // The engine ended without being asked to, or was ended for not
        // listening.
        std::function<void(const Ending&)> exited;
        // Too many failures: no more starts. The last lines the engine wrote.
        std::function<void(const std::string& lastLines)> gaveUp;
    };

    EngineSupervisor(std::string enginePath, std::string confPath, std::string consolePath,
                     Hooks hooks);
    EngineSupervisor(std::string enginePath, std::string confPath, std::string consolePath,
                     Hooks hooks, Timing timing);
    ~EngineSupervisor();
    EngineSupervisor(const EngineSupervisor&) = delete;
    EngineSupervisor& operator=(const EngineSupervisor&) = delete;

    // Starts the thread and waits for its first start of the engine: 0, or
    // the errno of that start (the thread has then ended).
    int start();
    // The engine is being asked to end: its exit is no failure any more.
    void expectExit();
    // Sends the running engine SIGTERM (it saves its session and ends within
    // about a second), kills it once `grace` is over, and ends the thread.
    void stop(std::chrono::milliseconds grace);

    // The running engine's pid, or -1. Any thread.
    pid_t pid() const;
    // Whether the engine with this pid has ended (it is left for the
    // supervisor to reap). Any thread.
    static bool hasEnded(pid_t pid);
    // The last lines of the engine's console output (at most `count`).
    std::string lastConsoleLines(std::size_t count) const;

    // "exit code N" or "signal NAME" for a waitpid status.
    static std::string describeExit(int status);

private:
    enum class Listening { Yes, Ended, Stopping, Silent };

    void run();
    // One start of the engine: 0, or the errno of the failed start.
    int startEngine();
    // Follows a started engine until it ends. True with `ending` filled when
    // that is a failure; false when the thread is to end (stop(), or an exit
    // that was asked for).
    bool watchEngine(Ending& ending);
    Listening waitForListening(pid_t pid);
    // SIGTERM, then SIGKILL once `grace` is over; reaps the engine.
    void endEngine(pid_t pid, std::chrono::milliseconds grace);
    std::chrono::milliseconds grace() const;
    bool exitExpected() const;
    // Waits at most `timeoutMs` (-1: no limit) for the engine's exit and reaps
    // it: the wait status, or -1 on timeout or, when `stopWakes`, on stop().
    int waitForExit(int timeoutMs, bool stopWakes);
    bool pollForExit(pid_t pid, int& status, int timeoutMs, bool stopWakes);
    // Counts a failure; the pause before the next start, or -1 for none.
    long long recordFailure();
    // Sleeps `ms` unless stop() wakes it; false when stopping.
    bool pause(long long ms);

    const std::string m_enginePath;
    const std::string m_confPath;
    const std::string m_consolePath;
    const Hooks m_hooks;
    const Timing m_timing;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    pid_t m_pid = -1;
    bool m_exitExpected = false;
    bool m_stopping = false;
    bool m_firstStartDone = false;
    int m_firstStartError = 0;
    std::chrono::milliseconds m_grace{0};

    // Supervisor thread only.
    std::deque<std::chrono::steady_clock::time_point> m_failures;
    int m_pidFd = -1;

    // Written by stop() to wake the thread out of poll.
    int m_wakeFd = -1;
    std::thread m_thread;
};

}  // namespace vexel
