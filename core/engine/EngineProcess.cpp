// SPDX-License-Identifier: MIT
#include "core/engine/EngineProcess.h"
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Logger.h"
#include "platform/ProgramLookup.h"

extern char** environ;

namespace vexel {

namespace {

// A descriptor closed on every path.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// The child's side between fork and exec: only async-signal-safe calls. A
// failure is written to `errorPipe` as the errno; exec closes it on success.
[[noreturn]] void execEngine(char* const argv[], pid_t parent, int input, int output,
                             int errorPipe) {
    // The engine ends with the thread that started it, also when the program
    // is killed. A parent that died before this line already left the engine
    // an orphan, so it gives up.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(output, STDERR_FILENO) < 0) {
        error = errno;
    }
    // Everything else the program holds stays out of the engine; the error
    // pipe stays usable until exec succeeds.
    if (error == 0 &&
        ::syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        error = errno;
    }
    if (error == 0) {
        ::execve(argv[0], argv, environ);
        error = errno;
    }
    while (::write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The console file made anew: whatever had its name goes first, so neither a
// link (the engine would write where it points) nor a FIFO (the open would
// wait for a reader) is used.
int createConsoleFile(const std::string& path) {
    ::unlink(path.c_str());
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// What the child wrote before its exec failed; 0 when exec succeeded.
int readExecError(int errorPipe) {
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(errorPipe, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

int EngineProcess::start(const std::string& enginePath, const std::string& confPath,
                         const std::string& consolePath) {
    if (enginePath.empty()) {
        return ENOENT;
    }
    // Everything the child needs is made before fork.
    std::vector<std::string> args = {enginePath, "--conf-path", confPath};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const Descriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const Descriptor output(consolePath.empty() ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                                : createConsoleFile(consolePath));
    if (input.get() < 0 || output.get() < 0) {
        return errno;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return errno;
    }
    const Descriptor errorRead(pipeEnds[0]);
    Descriptor errorWrite(pipeEnds[1]);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return errno;
    }
    if (pid == 0) {
        execEngine(argv.data(), parent, input.get(), output.get(), errorWrite.get());
    }
    errorWrite.reset();
    if (const int error = readExecError(errorRead.get())) {
        ::waitpid(pid, nullptr, 0);
        return error;
    }
    m_pid = pid;
    return 0;
}

int EngineProcess::startAndLog(const std::string& ownExecutable, const std::string& confPath,
                               const std::string& consolePath) {
    return startLogged(findProgram(kEngineName, ownExecutable), confPath, consolePath);
}

int EngineProcess::startLogged(const std::string& enginePath, const std::string& confPath,
                               const std::string& consolePath) {
    const int error = start(enginePath, confPath, consolePath);
    if (error != 0) {
        logLine("aria2 error: starting aria2c.exe failed:" + std::to_string(error));
        return error;
    }
    logLine("aria2 info: starting aria2c.exe succeed, but it may exit later beause of some errors");
    return 0;
}

}  // namespace vexel
