// SPDX-License-Identifier: MIT
#include "platform/LocalNetwork.h"
#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexel {

// Asks the kernel afresh on each call about IPv4: which addresses the interfaces that are up
// carry, whether an IPv4 socket can be created, and whether a TCP port is taken. The functions
// share no state and log nothing; a failed system call shows up as an empty list or as false.
std::vector<std::string> localIpv4Addresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return {};
    }
    std::vector<std::string> interfaces;
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        // Only the first IPv4 address of an interface counts.
        if (std::find(interfaces.begin(), interfaces.end(), entry->ifa_name) != interfaces.end()) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) {
            continue;
        }
        interfaces.emplace_back(entry->ifa_name);
        addresses.emplace_back(text);
    }
    ::freeifaddrs(list);
    return addresses;
}

// Creating a datagram socket sends nothing, so true means that the kernel grants IPv4 sockets,
// even with no cable plugged in.
bool networkUsable() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool tcpPortInUse(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    // Only EADDRINUSE counts as taken: a low port refused with EACCES gives false. errno is read
    // before close() can change it.
    const bool inUse =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno == EADDRINUSE;
    ::close(fd);
    return inUse;
}

}  // namespace vexel
