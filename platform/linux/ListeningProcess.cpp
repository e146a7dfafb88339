// SPDX-License-Identifier: MIT
#include "platform/linux/ListeningProcess.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ProcessList.h"

namespace vexel {

namespace {

// Finds out from /proc which process listens on a local port and how it was started, picks a port
// the engine can use, and ends a process. Tracing a listener takes two steps: listeningInodes()
// reads socket inode numbers from the kernel's tables, and listeningProcess() searches the
// descriptors of running processes for them. freeLoopbackPort() combines the same tables with a
// bind test, while stopProcess() signals and then polls. No state is kept, so an answer holds only
// for the moment of the call.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// SIGKILL cannot be refused; this only covers the kernel tearing the process down.
constexpr auto kKillWait = std::chrono::seconds(2);
constexpr int kKernelPortTries = 16;
// The tables print the socket state in hexadecimal; 0A is TCP_LISTEN.
constexpr const char* kListenState = "0A";

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0) {
        return {};
    }
    // readlink() adds no terminator, so the returned length must bound the text.
    return {target, static_cast<std::size_t>(length)};
}

std::string procPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The kernel prints each 32-bit word of an address as the number its bytes
// make in host order, so parsing the hex back gives the bytes in network order.
bool parseAddressWords(const std::string& hex, std::uint32_t* words, std::size_t count) {
    // Each word takes eight hex digits: 8 characters for an IPv4 address, 32 for IPv6.
    if (hex.size() != count * 8) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string word = hex.substr(i * 8, 8);
        char* end = nullptr;
        words[i] = static_cast<std::uint32_t>(std::strtoul(word.c_str(), &end, 16));
        if (end != word.c_str() + 8) {
            return false;
        }
    }
    return true;
}

bool isLoopbackOrAny(const std::string& hex, bool ipv6) {
    if (!ipv6) {
        std::uint32_t address = 0;
        return parseAddressWords(hex, &address, 1) &&
               (address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY));
    }
    std::uint32_t words[4] = {};
    if (!parseAddressWords(hex, words, 4)) {
        return false;
    }
    in6_addr address{};
    std::memcpy(&address, words, sizeof address);
    in6_addr mappedLoopback{};
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mappedLoopback);
    return IN6_ARE_ADDR_EQUAL(&address, &in6addr_loopback) ||
           IN6_ARE_ADDR_EQUAL(&address, &in6addr_any) ||
           IN6_ARE_ADDR_EQUAL(&address, &mappedLoopback);
}

// The inodes of the sockets listening on the port on a loopback or wildcard
// address, from one /proc/net table.
void collectListeningInodes(const char* table, bool ipv6, std::uint16_t port,
                            std::set<unsigned long>& inodes) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        // The queue and timer columns are pairs joined by colons, so each reads as one word and
        // the inode is the tenth. A line that does not parse that far is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode)) {
            continue;
        }
        const auto colon = local.find(':');
        if (state != kListenState || inode == 0 || colon == std::string::npos) {
            continue;
        }
        // The port is in hexadecimal: 1F90 is 8080.
        const unsigned long localPort = std::strtoul(local.c_str() + colon + 1, nullptr, 16);
        if (localPort == port && isLoopbackOrAny(local.substr(0, colon), ipv6)) {
            inodes.insert(inode);
        }
    }
}

// A table that cannot be opened adds nothing, so a system without IPv6 just yields the IPv4
// listeners.
std::set<unsigned long> listeningInodes(std::uint16_t port) {
    std::set<unsigned long> inodes;
    collectListeningInodes("/proc/net/tcp", false, port, inodes);
    collectListeningInodes("/proc/net/tcp6", true, port, inodes);
    return inodes;
}

// True when a socket with SO_REUSEADDR, as aria2 opens its own, can bind
// 127.0.0.1:port. Without the option, connections left in TIME_WAIT by an
// engine that just ended would make a free port look taken.
bool loopbackBindable(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A bind test alone misses a listener on ::1 or an IPv6-only ::.
bool usableForEngine(std::uint16_t port) {
    // Port 0 is refused first, because bind() would accept it and choose some other port.
    return port != 0 && loopbackBindable(port) && listeningInodes(port).empty();
}

std::optional<std::uint16_t> kernelChosenPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::optional<std::uint16_t> port;
    // The port is still 0 here, which makes the kernel choose a free one, and getsockname() tells
    // which. Closing the socket afterwards gives the port up again, so it is not reserved for the
    // caller.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Gone, or a zombie waiting for a parent that is not us.
bool processGone(pid_t pid) {
    // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
    // process, means the process may still be there, so its state is read next.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    const std::string stat = readWholeFile(procPath(pid, "stat"));
    // The program name in parentheses may itself hold ") Z (": the state is
    // the field after the last closing parenthesis.
    const auto nameEnd = stat.rfind(')');
    // The state stands two characters after the parenthesis: "12 (a) b) Z 1" gives Z. An empty
    // text, as when the entry has vanished, counts as gone; other text without a state does not.
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) {
        return stat.empty();
    }
    const char state = stat[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

bool waitUntilGone(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The process is checked before the clock, so even a limit of zero tests once.
    while (!processGone(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace

PortHolder listeningProcess(std::uint16_t port) {
    const std::set<unsigned long> inodes = listeningInodes(port);
    if (inodes.empty()) {
        return {};
    }
    std::set<unsigned long> traced;
    std::set<pid_t> holders;
    for (const pid_t pid : runningProcesses()) {
        const std::string fdFolder = procPath(pid, "fd");
        // Another user's descriptors cannot be listed; its sockets stay untraced.
        DIR* fds = ::opendir(fdFolder.c_str());
        if (fds == nullptr) {
            continue;
        }
        while (const dirent* fd = ::readdir(fds)) {
            // The entries "." and ".." are not links, so they read as empty and fail the prefix
            // test below.
            const std::string target = readLink(fdFolder + "/" + fd->d_name);
            if (target.rfind("socket:[", 0) != 0) {
                continue;
            }
            // A socket's link looks like socket:[48213]: the number starts after eight characters,
            // and strtoul() stops at the bracket.
            const unsigned long inode = std::strtoul(target.c_str() + 8, nullptr, 10);
            if (inodes.count(inode) != 0) {
                traced.insert(inode);
                holders.insert(pid);
            }
        }
        ::closedir(fds);
    }
    // A process is named only when every listening socket was traced and one process holds them
    // all. With two sockets and one traced the answer is Unknown, as it is when a parent and its
    // child share an inherited socket.
    if (traced.size() != inodes.size() || holders.size() != 1) {
        return {PortHolder::Kind::Unknown, 0};
    }
    return {PortHolder::Kind::Process, *holders.begin()};
}

std::vector<std::string> processArguments(pid_t pid) {
    const std::string text = readWholeFile(procPath(pid, "cmdline"));
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Each argument ends in a null byte, and empty ones are kept: "a", null, null, "b", null gives
    // a, an empty string and b. A last argument without the null byte is taken to the end of the
    // text.
    while (start < text.size()) {
        auto end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// Empty when the link cannot be read. Linux adds " (deleted)" to the path when the program's file
// has been removed since it started.
std::string processExecutable(pid_t pid) {
    return readLink(procPath(pid, "exe"));
}

std::string processWorkingDirectory(pid_t pid) {
    return readLink(procPath(pid, "cwd"));
}

std::optional<uid_t> processRealUid(pid_t pid) {
    std::ifstream in(procPath(pid, "status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) == 0) {
            // The line lists the real, effective, saved and file system ids in that order, so the
            // first number is the real one.
            std::istringstream fields(line.substr(4));
            unsigned long uid = 0;
            if (fields >> uid) {
                return static_cast<uid_t>(uid);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> freeLoopbackPort(std::uint16_t preferred) {
    if (usableForEngine(preferred)) {
        return preferred;
    }
    for (int i = 0; i < kKernelPortTries; ++i) {
        const auto port = kernelChosenPort();
        // The kernel's choice proves only that an IPv4 bind worked; a listener on ::1 may hold the
        // same number, so each candidate goes through the full test.
        if (port && usableForEngine(*port)) {
            return port;
        }
    }
    return std::nullopt;
}

// Asks with SIGTERM, waits up to grace, then forces the end with SIGKILL. The caller is blocked
// throughout, for about grace plus kKillWait at worst.
bool stopProcess(pid_t pid, std::chrono::milliseconds grace) {
    // kill() takes 0 and negative ids as whole process groups.
    if (pid <= 0) {
        return false;
    }
    if (processGone(pid)) {
        return true;
    }
    if (::kill(pid, SIGTERM) != 0) {
        // ESRCH means the process ended between the check and the signal, which is the wanted
        // result. Other errors, such as a lack of permission, are failures.
        return errno == ESRCH;
    }
    if (waitUntilGone(pid, grace)) {
        return true;
    }
    if (::kill(pid, SIGKILL) != 0) {
        return errno == ESRCH;
    }
    return waitUntilGone(pid, kKillWait);
}

}  // namespace vexel
