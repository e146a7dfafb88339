// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace vexel {

// What an engine on another machine looks like from here.
enum class EngineState {
    // Not asked yet.
    Connecting,
    Online,
    // Nothing answered, or the connection broke.
    Offline,
    // The engine answered and refused the secret.
    WrongSecret,
    // A TLS engine showed a certificate other than the accepted one; nothing
    // was sent to it.
    CertificateChanged,
    // No certificate accepted yet: the user is to check the fingerprint.
    CertificateUnknown,
    // The TLS handshake failed: an untrusted certificate, a wrong host name,
    // or no TLS on the other side.
    HandshakeFailed,
    // Its threads could not be started (the process limit): it is not asked
    // until the engines are read again.
    NotStarted,
};

struct RemoteEngineStatus {
    EngineState state = EngineState::Connecting;
    std::int64_t downloadSpeed = 0;
    std::int64_t uploadSpeed = 0;
    int active = 0;
    // The certificate's SHA-256 fingerprint, when the state is about it.
    std::string fingerprint;

    bool operator==(const RemoteEngineStatus&) const = default;
};

// The translation key of a state's words ("online", "wrong secret"...).
const char* engineStateKey(EngineState state);

}  // namespace vexel
