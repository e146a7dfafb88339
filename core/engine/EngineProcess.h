// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <sys/types.h>

namespace vexel {

// The aria2 engine's process: found and started hidden with the configuration
// file. It is tied to the thread that starts it: when that thread ends, however
// the program ends (a crash, SIGKILL), the kernel sends the engine SIGTERM, so
// no engine is left holding the RPC port.
class EngineProcess {
public:
    static constexpr const char* kEngineName = "aria2c";

    // Starts `enginePath` with {path, "--conf-path", confPath}, no shell,
    // standard input on /dev/null, its output into `consolePath` (made anew;
    // /dev/null when empty) and no other descriptors inherited. 0 on success,
    // else the errno of the failed start, the program's exec included.
    int start(const std::string& enginePath, const std::string& confPath,
              const std::string& consolePath = {});

    // Finds the engine (next to `ownExecutable`, else on PATH: findProgram),
    // starts it and logs the outcome; 0 on success, else the errno that the
    // caller reports.
    int startAndLog(const std::string& ownExecutable, const std::string& confPath,
                    const std::string& consolePath = {});
    // start() with the outcome logged.
    int startLogged(const std::string& enginePath, const std::string& confPath,
                    const std::string& consolePath);

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

}  // namespace vexel
