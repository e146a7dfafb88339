// SPDX-License-Identifier: MIT
#include "core/tls/TlsEventSession.h"
#include <boost/asio/ssl/context.hpp>

namespace vexel {

// Puts TLS under the shared event session. setUp() first lets the base prepare the client, then
// installs a handler that makes a fresh context for each connection. The contexts share one
// m_trust, so its state is reset for each new connection.
TlsEventSession::TlsEventSession(const EngineEndpoint& endpoint, std::string url, EventSink sink)
    : EventSession<TlsEventClient>(std::move(url), std::move(sink)), m_trust(endpoint) {}

void TlsEventSession::setUp() {
    EventSession<TlsEventClient>::setUp();
    // Thread: runs on the listener's thread, for each new connection.
    client.set_tls_init_handler([this](websocketpp::connection_hdl) {
        namespace ssl = boost::asio::ssl;
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        std::string error;
        if (!m_trust.configure(*context, error)) {
            sink.log("rpc notify error(ThreadNotify): " + error);
        }
        m_trust.reset();
        context->set_verify_callback([this](bool preverified, ssl::verify_context& verify) {
            const bool accepted = m_trust.verify(preverified, verify);
            // OpenSSL can call this several times in one handshake. A refusal is logged only for a
            // changed certificate and only while lossLogged is false; the verdict is returned
            // either way.
            if (!accepted && !lossLogged &&
                m_trust.failure() == TransportOutcome::CertificateChanged) {
                sink.log("rpc notify error(ThreadNotify): certificate changed, the server showed " +
                         m_trust.seenFingerprint());
            }
            return accepted;
        });
        return context;
    });
}

}  // namespace vexel
