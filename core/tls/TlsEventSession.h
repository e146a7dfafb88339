// SPDX-License-Identifier: MIT
#pragma once
// websocketpp does not compile as C++20: the TLS module is built as C++17.

#include <memory>
#include <string>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/EventSession.h"
#include "core/tls/TlsTrust.h"

namespace vexel {

using TlsEventClient = websocketpp::client<websocketpp::config::asio_tls_client>;

// The engine's events over wss://, each new connection under the endpoint's
// trust rules; a refused certificate is retried after the same growing pause
// as an engine that is away.
class TlsEventSession : public EventSession<TlsEventClient> {
public:
    TlsEventSession(const EngineEndpoint& endpoint, std::string url, EventSink sink);

    void setUp() override;

private:
    TlsTrust m_trust;
};

}  // namespace vexel
