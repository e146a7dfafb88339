// SPDX-License-Identifier: MIT
#include "core/rpc/EngineEndpoint.h"
#include <tuple>

namespace vexel {

// Builds an engine's addresses on one shared authority, so the two URLs differ only in their
// scheme.
std::string EngineEndpoint::authority() const {
    // Only an IPv6 literal holds a colon: ::1 with port 6800 becomes [::1]:6800. The host must
    // come without brackets.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string EngineEndpoint::rpcUrl() const {
    return (tls ? "https://" : "http://") + authority() + "/jsonrpc";
}

std::string EngineEndpoint::eventsUrl() const {
    return (tls ? "wss://" : "ws://") + authority() + "/jsonrpc";
}

// Pins compare as text, so another spelling makes endpoints unequal.
bool EngineEndpoint::operator==(const EngineEndpoint& other) const {
    return std::tie(host, port, tls, trust, caFile, pin) ==
           std::tie(other.host, other.port, other.tls, other.trust, other.caFile, other.pin);
}

}  // namespace vexel
