// SPDX-License-Identifier: MIT
#include "core/tls/AsioTlsStream.h"
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <utility>

#include <openssl/ssl.h>

namespace vexel {

namespace ssl = boost::asio::ssl;
using ErrorCode = boost::system::error_code;

// Runs the client side of TLS over a socket the caller owns and reports each step through judge().
// The context is configured once, here, and each asyncHandshake() builds a new stream on it.
// asyncWrite() and asyncReadSome() use that stream, so they belong between a handshake and drop().
// The completion handlers hold this object's address, so it must outlive pending operations.
AsioTlsStream::AsioTlsStream(const EngineEndpoint& endpoint) : m_trust(endpoint) {
    m_usable = m_trust.configure(m_context, m_error);
}

void AsioTlsStream::asyncHandshake(boost::asio::ip::tcp::socket& socket,
                                   const std::string& serverName, Handler done) {
    m_trust.reset();
    m_error.clear();
    Stream& stream = m_stream.emplace(socket, m_context);
    // Servers with several names pick their certificate by the name asked for;
    // an address is not a name.
    ErrorCode error;
    boost::asio::ip::make_address(serverName, error);
    if (error) {
        SSL_set_tlsext_host_name(stream.native_handle(), serverName.c_str());
    }
    stream.set_verify_callback([this](bool preverified, ssl::verify_context& context) {
        return m_trust.verify(preverified, context);
    });
    stream.async_handshake(ssl::stream_base::client,
                           [this, done = std::move(done)](const ErrorCode& result) {
                               done(peerLeft(result) ? Result::Ended : judge(result), 0);
                           });
}

void AsioTlsStream::asyncWrite(const Request& request, Handler done) {
    // Completes after the whole request is sent or on an error; the memory behind the request must
    // stay valid until then.
    boost::asio::async_write(
        *m_stream, request,
        [this, done = std::move(done)](const ErrorCode& result, std::size_t bytes) {
            done(judge(result), bytes);
        });
}

void AsioTlsStream::asyncReadSome(boost::asio::mutable_buffer buffer, Handler done) {
    // May complete with fewer bytes than the buffer holds, so a caller reads on until it has
    // enough.
    m_stream->async_read_some(
        buffer, [this, done = std::move(done)](const ErrorCode& result, std::size_t bytes) {
            done(judge(result), bytes);
        });
}

void AsioTlsStream::drop() {
    m_stream.reset();
}

bool AsioTlsStream::peerLeft(const ErrorCode& error) {
    // An engine that is ending accepts a connection and then resets it, before
    // any certificate is seen.
    return error == boost::asio::error::connection_reset ||
           error == boost::asio::error::connection_aborted ||
           error == boost::asio::error::broken_pipe;
}

TlsStream::Result AsioTlsStream::judge(const ErrorCode& error) {
    if (!error) {
        return Result::Done;
    }
    // A TLS server may close without a close_notify; the end is the same.
    if (error == boost::asio::error::eof || error == ssl::error::stream_truncated) {
        return Result::Ended;
    }
    m_error = error.message();
    return Result::Failed;
}

}  // namespace vexel
