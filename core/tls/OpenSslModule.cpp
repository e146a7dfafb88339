// SPDX-License-Identifier: MIT
#include "core/tls/OpenSslModule.h"

#include "core/tls/AsioTlsStream.h"
#include "core/tls/TlsEventSession.h"

namespace vexel {

// Creates the OpenSSL stream and event connection behind the TlsModule interface and offers the
// module object through a C entry point.
std::unique_ptr<TlsStream> OpenSslModule::makeStream(const EngineEndpoint& endpoint) const {
    return std::make_unique<AsioTlsStream>(endpoint);
}

std::unique_ptr<EventConnection> OpenSslModule::makeEvents(const EngineEndpoint& endpoint,
                                                           std::string url, EventSink sink) const {
    return std::make_unique<TlsEventSession>(endpoint, std::move(url), std::move(sink));
}

}  // namespace vexel

const vexel::TlsModule* vexelTlsModule() {
    // Built at the first call; later calls return the same pointer, which callers must not delete.
    static const vexel::OpenSslModule module;
    return &module;
}
