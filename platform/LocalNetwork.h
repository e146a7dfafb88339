// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexel {

// The first IPv4 address of every interface that is up, as dotted text, in the
// order the system lists the interfaces.
std::vector<std::string> localIpv4Addresses();

// True when this process can open an IPv4 socket at all.
bool networkUsable();

// True when binding a TCP socket to this port on every local address fails
// because something already holds it.
bool tcpPortInUse(std::uint16_t port);

}  // namespace vexel
