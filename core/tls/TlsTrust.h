// SPDX-License-Identifier: MIT
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/verify_context.hpp>
#include <string>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/TransportOutcome.h"

namespace vexel {

// The trust rules of one TLS endpoint, shared by the RPC stream and the wss
// events connection: sets up the context and judges the server's certificate
// during each handshake.
class TlsTrust {
public:
    explicit TlsTrust(const EngineEndpoint& endpoint);

    // Verification settings and trusted certificates; false (with `error`)
    // when the CA file cannot be used.
    bool configure(boost::asio::ssl::context& context, std::string& error) const;
    // Forgets what the previous handshake saw.
    void reset();
    // The verify callback: OpenSSL's verdict `preverified` on the certificate
    // at hand, overruled by the pin when there is one.
    bool verify(bool preverified, boost::asio::ssl::verify_context& context);

    // The fingerprint of the server's certificate in the last handshake.
    const std::string& seenFingerprint() const { return m_seen; }
    // What a failed handshake means: CertificateChanged, CertificateUnknown
    // or HandshakeFailed.
    TransportOutcome failure() const { return m_failure; }

private:
    EngineEndpoint m_endpoint;
    std::string m_pin;
    std::string m_seen;
    TransportOutcome m_failure = TransportOutcome::HandshakeFailed;
};

}  // namespace vexel
