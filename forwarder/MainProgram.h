// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <sys/types.h>

namespace vexel {

// The main program `vexel` as the forwarder sees it: running when it holds its
// single-instance lock, or started.
class MainProgram {
public:
    static constexpr const char* kExecutableName = "vexel";

    // True when some process holds the exclusive lock on `lockPath`, as the
    // running main program does for its whole run. Looks without locking, so a
    // main program starting at this moment is not disturbed.
    static bool running(const std::string& lockPath);

    // Starts it in a session of its own, with no terminal: the executable next
    // to `ownExecutable` when there is one, else "vexel" on PATH (findProgram).
    // False when none was found or it could not be started.
    bool start(const std::string& ownExecutable);
    // True once the process started here has ended (it may have found another
    // copy running).
    bool startedProcessEnded();

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

}  // namespace vexel
