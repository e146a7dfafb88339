// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <sys/types.h>

namespace vexel {

// The aria2 engine's process: found, started hidden with the configuration
// file, and then left alone (it is asked to shut down over RPC).
class EngineProcess {
public:
    static constexpr const char* kEngineName = "aria2c";

    // Starts `enginePath` with {path, "--conf-path", confPath}, no shell, its
    // standard streams on /dev/null and no other descriptors inherited.
    // 0 on success, else the errno.
    int start(const std::string& enginePath, const std::string& confPath);

    // Finds the engine (next to `ownExecutable`, else on PATH: findProgram),
    // starts it and logs the outcome; 0 on success, else the errno that the
    // caller reports before it ends the program.
    int startAndLog(const std::string& ownExecutable, const std::string& confPath);

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

}  // namespace vexel
