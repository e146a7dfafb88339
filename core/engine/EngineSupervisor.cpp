// SPDX-License-Identifier: MIT
#include "core/engine/EngineSupervisor.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Logger.h"
#include "base/RegularFile.h"

namespace vexel {

namespace {

// Runs the engine as a child process on a supervisor thread, waits until it listens, reaps it when
// it exits and starts it again after a growing delay until failures come too close together. run()
// is the loop: startEngine(), watchEngine(), recordFailure(), pause(). Other threads steer it only
// through flags under m_lock, and stop() wakes it through m_changed while it pauses and through
// m_wakeFd while it polls. The pid and pidfd are set in startEngine() and cleared in
// waitForExit(), both on the supervisor thread.
constexpr std::size_t kGaveUpLines = 10;
// How long an engine that never listened gets to end on SIGTERM.
constexpr std::chrono::milliseconds kSilentEngineGrace{2000};

int openPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits until one of the descriptors is readable; its index, or -1 on timeout.
int pollReadable(std::initializer_list<int> fds, int timeoutMs) {
    std::vector<pollfd> entries;
    for (const int fd : fds) {
        entries.push_back(pollfd{fd, POLLIN, 0});
    }
    int ready = 0;
    do {
        ready = ::poll(entries.data(), entries.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Any event counts, errors and hang-ups included. The lowest index wins when several are
    // ready, so callers put the descriptor that matters most first. Negative descriptors are
    // ignored by poll and never report.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].revents != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

EngineSupervisor::EngineSupervisor(std::string enginePath, std::string confPath,
                                   std::string consolePath, Hooks hooks)
    : EngineSupervisor(std::move(enginePath), std::move(confPath), std::move(consolePath),
                       std::move(hooks), Timing{}) {}

// The eventfd is written by stop() and never read, so once signalled it stays readable and every
// later poll on it returns at once.
EngineSupervisor::EngineSupervisor(std::string enginePath, std::string confPath,
                                   std::string consolePath, Hooks hooks, Timing timing)
    : m_enginePath(std::move(enginePath)),
      m_confPath(std::move(confPath)),
      m_consolePath(std::move(consolePath)),
      m_hooks(std::move(hooks)),
      m_timing(std::move(timing)),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC)) {}

EngineSupervisor::~EngineSupervisor() {
    // A grace of 0 makes endEngine() follow SIGTERM with SIGKILL almost immediately if the engine
    // still runs.
    stop(std::chrono::milliseconds(0));
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

int EngineSupervisor::start() {
    if (m_thread.joinable()) {
        return 0;
    }
    // The engine has to be forked on this long-lived thread: EngineProcess ties it to the thread
    // that starts it, so it would get SIGTERM as soon as a shorter-lived caller ended.
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_firstStartDone; });
    const int error = m_firstStartError;
    lock.unlock();
    if (error != 0) {
        // After a failed first start run() has returned, so this join does not block.
        m_thread.join();
    }
    return error;
}

void EngineSupervisor::expectExit() {
    // Only the flag changes and nothing is woken: the engine keeps running, and watchEngine()
    // reads the flag once it has exited, to end the loop instead of restarting.
    const std::lock_guard guard(m_lock);
    m_exitExpected = true;
}

void EngineSupervisor::stop(std::chrono::milliseconds grace) {
    {
        // The flags are set before either wake-up, so the woken thread finds them and the grace
        // period already in place.
        const std::lock_guard guard(m_lock);
        m_stopping = true;
        m_exitExpected = true;
        m_grace = grace;
    }
    m_changed.notify_all();
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0 && ::write(m_wakeFd, &one, sizeof one) < 0) {
        logLine(std::string("aria2 warning(stop): cannot wake the engine watch: ") +
                std::strerror(errno));
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

pid_t EngineSupervisor::pid() const {
    const std::lock_guard guard(m_lock);
    return m_pid;
}

bool EngineSupervisor::hasEnded(pid_t pid) {
    // Zeroed because waitid also returns 0 when WNOHANG finds no exit, and si_pid then stays 0.
    // WNOWAIT leaves the child unreaped, so waitForExit() can still collect its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        // Not our child (any more): reaped already.
        return true;
    }
    return info.si_pid == pid;
}

std::string EngineSupervisor::lastConsoleLines(std::size_t count) const {
    std::istringstream in(readRegularFile(m_consolePath, FileLinks::Refuse).value_or(""));
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        lines.push_back(line);
        if (lines.size() > count) {
            lines.pop_front();
        }
    }
    std::string text;
    for (const auto& kept : lines) {
        text += kept + "\n";
    }
    return text;
}

std::string EngineSupervisor::describeExit(int status) {
    if (WIFSIGNALED(status)) {
        // The abbreviation comes without the SIG prefix, so a kill reads "signal KILL"; a signal
        // without a name is given by number.
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return std::string("signal ") + (name != nullptr ? name : std::to_string(WTERMSIG(status)));
    }
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

int EngineSupervisor::startEngine() {
    if (m_hooks.beforeStart) {
        m_hooks.beforeStart();
    }
    EngineProcess process;
    const int error = process.startLogged(m_enginePath, m_confPath, m_consolePath);
    if (error != 0) {
        return error;
    }
    {
        const std::lock_guard guard(m_lock);
        m_pid = process.pid();
        m_pidFd = openPidFd(m_pid);
    }
    if (m_pidFd < 0) {
        logLine(std::string("aria2 warning(watch): no pidfd, the exit is polled: ") +
                std::strerror(errno));
    }
    return 0;
}

// Thread: the supervisor thread.
void EngineSupervisor::run() {
    bool first = true;
    while (true) {
        const int error = startEngine();
        if (first) {
            first = false;
            {
                const std::lock_guard guard(m_lock);
                m_firstStartDone = true;
                m_firstStartError = error;
            }
            m_changed.notify_all();
            // A failed first start goes back to the caller of start() without a retry. Later
            // failed starts count as failures and go through the back-off below.
            if (error != 0) {
                return;
            }
        }
        Ending ending;
        // Meant for a failed start only; when the start worked, watchEngine() replaces the text
        // before returning true.
        ending.how = "start failed: " + std::string(std::strerror(error));
        if (error == 0 && !watchEngine(ending)) {
            return;
        }
        const long long delay = recordFailure();
        ending.restarting = delay >= 0;
        logLine("aria2 error(watch): the engine ended: " + ending.how +
                (delay >= 0 ? "; starting it again in " + std::to_string(delay) + " ms"
                            : "; too many failures, it is not started again"));
        // Hooks run on this thread without m_lock held, so they may call pid() or expectExit().
        // They must not call stop(), which would make the thread join itself.
        if (m_hooks.exited) {
            m_hooks.exited(ending);
        }
        if (delay < 0) {
            const std::string lines = lastConsoleLines(kGaveUpLines);
            logLine("aria2 error(watch): the engine's last output:\n" + lines);
            if (m_hooks.gaveUp) {
                m_hooks.gaveUp(lines);
            }
            // Waits for stop() without starting anything more.
            pause(-1);
            return;
        }
        if (!pause(delay)) {
            return;
        }
    }
}

bool EngineSupervisor::watchEngine(Ending& ending) {
    const pid_t engine = pid();
    const Listening listening = waitForListening(engine);
    if (listening == Listening::Silent) {
        const long long limitMs = m_timing.listenLimit.count();
        logLine("aria2 error(watch): the engine (pid " + std::to_string(engine) +
                ") does not listen " + std::to_string(limitMs) + " ms after its start; ending it");
        endEngine(engine, kSilentEngineGrace);
        ending.how = "no answer within " + std::to_string(limitMs) + " ms";
        ending.silent = true;
        ending.lastLines = lastConsoleLines(kGaveUpLines);
        // False when an exit became expected meanwhile, so a stop during the wait is not counted
        // as a failure.
        return !exitExpected();
    }
    if (listening == Listening::Yes && m_hooks.started) {
        m_hooks.started(engine);
    }
    // Also reached after Ended and Stopping: the exit or the wake-up that cut the listening wait
    // short is still pending, so this returns at once.
    const int status = waitForExit(-1, true);
    if (status < 0) {
        // Asked to stop while the engine runs.
        endEngine(engine, grace());
        return false;
    }
    if (exitExpected()) {
        return false;
    }
    ending.how = describeExit(status);
    return true;
}

EngineSupervisor::Listening EngineSupervisor::waitForListening(pid_t pid) {
    // Without a probe the engine counts as listening right after its start.
    if (!m_hooks.listening) {
        return Listening::Yes;
    }
    constexpr int kStepMs = 50;
    int pidFd = -1;
    {
        const std::lock_guard guard(m_lock);
        pidFd = m_pidFd;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_timing.listenLimit;
    while (!m_hooks.listening(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return Listening::Silent;
        }
        // The engine's exit and stop() end the wait early (poll skips a
        // missing pidfd).
        const int ready = pollReadable({m_wakeFd, pidFd}, kStepMs);
        if (ready == 0) {
            return Listening::Stopping;
        }
        if (ready == 1 || (pidFd < 0 && hasEnded(pid))) {
            return Listening::Ended;
        }
    }
    return Listening::Yes;
}

// The pid cannot have passed to another process here, because the child stays unreaped until
// waitForExit() collects it. The second wait has no limit, since SIGKILL cannot be caught or
// ignored.
void EngineSupervisor::endEngine(pid_t pid, std::chrono::milliseconds grace) {
    // SIGTERM lets it save what it has and ends it at its next tick, about a
    // second; one blocked in a system call (opening a FIFO) may not end on it.
    ::kill(pid, SIGTERM);
    if (waitForExit(static_cast<int>(grace.count()), false) < 0) {
        ::kill(pid, SIGKILL);
        waitForExit(-1, false);
    }
}

std::chrono::milliseconds EngineSupervisor::grace() const {
    const std::lock_guard guard(m_lock);
    return m_grace;
}

bool EngineSupervisor::exitExpected() const {
    const std::lock_guard guard(m_lock);
    return m_exitExpected;
}

// Reaps the engine and returns its raw wait status, or -1 on timeout, on a stop when `stopWakes`
// is set, or when there is no engine. After -1 the pid and pidfd are untouched, so the caller can
// signal and wait again.
int EngineSupervisor::waitForExit(int timeoutMs, bool stopWakes) {
    int pidFd = -1;
    pid_t pid = -1;
    {
        const std::lock_guard guard(m_lock);
        pidFd = m_pidFd;
        pid = m_pid;
    }
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    if (pidFd >= 0) {
        // The exit is checked first when both are ready, so it is never left
        // unreaped.
        const int ready = stopWakes ? pollReadable({pidFd, m_wakeFd}, timeoutMs)
                                    : pollReadable({pidFd}, timeoutMs);
        if (ready != 0) {
            return -1;
        }
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else if (!pollForExit(pid, status, timeoutMs, stopWakes)) {
        return -1;
    }
    const std::lock_guard guard(m_lock);
    if (m_pidFd >= 0) {
        ::close(m_pidFd);
    }
    m_pidFd = -1;
    m_pid = -1;
    return status;
}

bool EngineSupervisor::pollForExit(pid_t pid, int& status, int timeoutMs, bool stopWakes) {
    // Without pidfds (kernels before 5.3) the exit is looked for ten times a
    // second.
    constexpr int kStepMs = 100;
    // The limit is rounded up to whole steps: with 250 ms it looks at about 0, 100 and 200 ms, and
    // the last look after the loop comes at 300. With 0 only that last look is made.
    for (int waited = 0; timeoutMs < 0 || waited < timeoutMs; waited += kStepMs) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        if (stopWakes && pollReadable({m_wakeFd}, kStepMs) == 0) {
            return false;
        }
        // With `stopWakes` the poll above has already waited out the step.
        if (!stopWakes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        }
    }
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Returns the delay before the next start, or -1 to give up. With maxFailures 4 and backOff of
// 1000 and 5000 ms, failures within one window give 1000, 5000, 5000 (the last step repeats) and
// then -1. Failures older than the window drop out first, so an engine that ran long enough starts
// again from the first step.
long long EngineSupervisor::recordFailure() {
    const auto now = std::chrono::steady_clock::now();
    while (!m_failures.empty() && now - m_failures.front() > m_timing.failureWindow) {
        m_failures.pop_front();
    }
    m_failures.push_back(now);
    if (m_failures.size() >= m_timing.maxFailures || m_timing.backOff.empty()) {
        return -1;
    }
    const std::size_t step = std::min(m_failures.size(), m_timing.backOff.size()) - 1;
    return m_timing.backOff[step].count();
}

// A negative `ms` waits without limit. m_stopping is tested under the lock before sleeping, so a
// stop() that came earlier is not missed. Returns false when stopping.
bool EngineSupervisor::pause(long long ms) {
    std::unique_lock lock(m_lock);
    if (ms < 0) {
        m_changed.wait(lock, [this] { return m_stopping; });
    } else {
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    }
    return !m_stopping;
}

}  // namespace vexel
