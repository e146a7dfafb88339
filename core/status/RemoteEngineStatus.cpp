// SPDX-License-Identifier: MIT
#include "core/status/RemoteEngineStatus.h"

namespace vexel {

// Maps each engine state to a translation key. The switch has no default, so a compiler that warns
// about unhandled enumerators can point out a state added without a key.
const char* engineStateKey(EngineState state) {
    switch (state) {
        case EngineState::Connecting:
            return "engine_state_connecting";
        case EngineState::Online:
            return "engine_state_online";
        case EngineState::Offline:
            return "engine_state_offline";
        case EngineState::WrongSecret:
            return "engine_state_wrong_secret";
        case EngineState::CertificateChanged:
            return "engine_state_certificate_changed";
        case EngineState::CertificateUnknown:
            return "engine_state_certificate_unknown";
        case EngineState::HandshakeFailed:
            return "engine_state_handshake_failed";
        case EngineState::NotStarted:
            return "engine_state_not_started";
    }
    // Reached only by a value outside the enumerators, which then reads as offline.
    return "engine_state_offline";
}

}  // namespace vexel
