// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vexel {

// Who listens on a loopback TCP port, as /proc tells it.
struct PortHolder {
    enum class Kind {
        Free,     // no socket listens on 127.0.0.1, 0.0.0.0, ::1 or ::
        Process,  // exactly one process holds the listening sockets: `pid`
        Unknown,  // held, but by no single process this user can inspect
    };
    Kind kind = Kind::Free;
    pid_t pid = 0;
};

// The process listening on `port` on 127.0.0.1, 0.0.0.0, ::1 or :: (IPv4 and
// IPv6). Sockets of other users' processes cannot be traced to a process, and
// several processes sharing the port name no single owner: both are Unknown.
PortHolder listeningProcess(std::uint16_t port);

// The process's command line, one element per argument; empty when the process
// is gone, a zombie or unreadable.
std::vector<std::string> processArguments(pid_t pid);

// The path of the process's program file, empty when unreadable.
std::string processExecutable(pid_t pid);

// The process's working folder, empty when unreadable.
std::string processWorkingDirectory(pid_t pid);

// The process's real user id, nothing when the process is gone.
std::optional<uid_t> processRealUid(pid_t pid);

// `preferred` when an engine could listen there on loopback, else a port the
// kernel picks that nothing listens on over IPv4 or IPv6; nothing when no port
// can be found.
std::optional<std::uint16_t> freeLoopbackPort(std::uint16_t preferred);

// Ends a process that need not be our child: SIGTERM, then SIGKILL once
// `grace` has passed. True when it is gone (a zombie counts as gone).
bool stopProcess(pid_t pid, std::chrono::milliseconds grace);

}  // namespace vexel
