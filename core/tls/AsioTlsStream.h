// SPDX-License-Identifier: MIT
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <optional>
#include <string>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/TlsStream.h"
#include "core/tls/TlsTrust.h"

namespace vexel {

// The TLS side of an RPC connection on OpenSSL through Asio: the context made
// from the endpoint's trust, and, while a connection is open, the stream over
// its socket.
class AsioTlsStream : public TlsStream {
public:
    explicit AsioTlsStream(const EngineEndpoint& endpoint);

    bool usable() const override { return m_usable; }
    void asyncHandshake(boost::asio::ip::tcp::socket& socket, const std::string& serverName,
                        Handler done) override;
    void asyncWrite(const Request& request, Handler done) override;
    void asyncReadSome(boost::asio::mutable_buffer buffer, Handler done) override;
    void drop() override;

    std::string errorText() const override { return m_error; }
    std::string seenFingerprint() const override { return m_trust.seenFingerprint(); }
    TransportOutcome failure() const override { return m_trust.failure(); }

private:
    using Stream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>;

    // Notes the error and turns it into a Result.
    Result judge(const boost::system::error_code& error);
    // True when the server dropped the connection during the handshake.
    static bool peerLeft(const boost::system::error_code& error);

    boost::asio::ssl::context m_context{boost::asio::ssl::context::tls_client};
    TlsTrust m_trust;
    bool m_usable = false;
    std::string m_error;
    std::optional<Stream> m_stream;
};

}  // namespace vexel
