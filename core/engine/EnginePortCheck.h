// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vexel {

// Who holds the engine's RPC port before the engine is started.
struct EnginePortCheck {
    enum class Holder {
        Free,      // nothing listens: the engine can take the port
        OurStray,  // an engine of ours left from an earlier run: stop `pid` first
        Foreign,   // anything else, also an owner that cannot be inspected
    };
    Holder holder = Holder::Free;
    pid_t pid = 0;
};

// Classifies the listener on `port`: ours when it runs as `uid`, is aria2c and
// was started with `confPath` as its configuration file.
EnginePortCheck checkEnginePort(std::uint16_t port, const std::string& confPath, uid_t uid);

// True when `arguments` (a command line, started in `workingDir`) name
// `confPath` as "--conf-path PATH" or "--conf-path=PATH"; paths are compared
// after resolving links, "..", and relative paths against `workingDir`.
bool namesConfPath(const std::vector<std::string>& arguments, const std::string& workingDir,
                   const std::string& confPath);

// True when the process listening on `port` is exactly `child`, the engine we
// started: a foreign aria2 without a secret would accept any token.
bool isOurEngine(std::uint16_t port, pid_t child);

}  // namespace vexel
