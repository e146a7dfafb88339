// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/EventConnection.h"
#include "core/rpc/TlsStream.h"

namespace vexel {

// What the TLS module (vexel-tls.so, built from core/tls) offers: everything
// that needs OpenSSL, behind interfaces the core declares. Its one exported
// function, kTlsModuleEntry, returns the module's single instance.
class TlsModule {
public:
    virtual ~TlsModule() = default;

    // The TLS side of an RPC connection to `endpoint`, under its trust rules.
    virtual std::unique_ptr<TlsStream> makeStream(const EngineEndpoint& endpoint) const = 0;
    // A wss:// event connection to `url` under `endpoint`'s trust rules.
    virtual std::unique_ptr<EventConnection> makeEvents(const EngineEndpoint& endpoint,
                                                        std::string url, EventSink sink) const = 0;
};

// extern "C" const TlsModule* vexelTlsModule();
inline constexpr const char* kTlsModuleEntry = "vexelTlsModule";

}  // namespace vexel
