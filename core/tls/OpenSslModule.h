// SPDX-License-Identifier: MIT
#pragma once

#include "core/rpc/TlsModule.h"

namespace vexel {

// The TLS module's one object: TLS streams and wss connections on OpenSSL.
class OpenSslModule : public TlsModule {
public:
    std::unique_ptr<TlsStream> makeStream(const EngineEndpoint& endpoint) const override;
    std::unique_ptr<EventConnection> makeEvents(const EngineEndpoint& endpoint, std::string url,
                                                EventSink sink) const override;
};

}  // namespace vexel

// The module's entry, looked up by name (kTlsModuleEntry).
extern "C" __attribute__((visibility("default"))) const vexel::TlsModule* vexelTlsModule();
