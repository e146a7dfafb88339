// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vexel::test {

// A program a test starts. It is stopped by its PID when the object goes,
// also when the test fails.
class ChildProcess {
public:
    // Starts argv[0] (searched on PATH) with the given arguments; output goes to
    // logPath when given.
    explicit ChildProcess(std::vector<std::string> argv, const std::string& logPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit code once the process ended within the time, else nothing.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    void stop();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Waits until a TCP connection to 127.0.0.1:port succeeds.
bool waitForPort(int port, std::chrono::milliseconds limit);

// Python's http.server serving `folder` on 127.0.0.1:port (whole files, no
// ranges), its log in `logPath`; null when it did not listen within ten seconds.
std::unique_ptr<ChildProcess> startFileServer(const std::string& folder, int port,
                                              const std::string& logPath);

}  // namespace vexel::test
