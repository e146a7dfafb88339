// SPDX-License-Identifier: MIT
#include "tests/support/ChildProcess.h"
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexel::test {

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& logPath) {
    // After fork() both processes run on from here. The parent gets the child's PID and returns at
    // once; the child gets 0 and goes on to become the program.
    m_pid = ::fork();
    if (m_pid != 0) {
        return;
    }
    if (!logPath.empty()) {
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
    }
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    // execvp needs a null pointer after the last argument. It returns only on failure, and the
    // child then leaves with 127, the code a shell uses for a command it cannot find.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    // A limit of zero still makes one check, because the loop in waitFor() tests its deadline
    // last.
    return m_pid > 0 && !m_status && !waitFor(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    // waitpid() hands out an exit status once, so the stored one answers later calls.
    if (m_status || m_pid <= 0) {
        return m_status;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // A program ended by a signal is reported the way shells do it: SIGTERM is 15 and
            // gives 143.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void ChildProcess::stop() {
    // After the status was collected the PID may belong to another process, so no signal is sent.
    if (m_pid <= 0 || m_status) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    // The program gets three seconds to end by itself. The wait after SIGKILL collects the status,
    // so that no zombie stays behind.
    if (!waitFor(std::chrono::seconds(3))) {
        ::kill(m_pid, SIGKILL);
        waitFor(std::chrono::seconds(3));
    }
}

bool waitForPort(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, since one whose connect failed is not reliably usable
        // again.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (ok) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::unique_ptr<ChildProcess> startFileServer(const std::string& folder, int port,
                                              const std::string& logPath) {
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                 std::to_string(port), "--directory", folder},
        logPath);
    if (!waitForPort(port, std::chrono::seconds(10))) {
        // Returning here destroys the server object, which stops the process.
        return nullptr;
    }
    return server;
}

}  // namespace vexel::test
