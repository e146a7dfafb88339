// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <functional>
#include <string>

#include "core/rpc/TransportOutcome.h"

namespace vexel {

// The TLS side of one HttpConnection: the endpoint's trust and, while a
// connection is open, the TLS stream over its socket. Made by the TLS module
// (core/tls), so that OpenSSL is mapped only once a TLS endpoint is used.
//
// Errors come back as Result rather than Asio error codes: an error category
// made inside the module is a different object from the program's own, and
// would never compare equal.
//
// Thread note: the handlers run inside the socket's io_context, on whatever
// thread runs it.
class TlsStream {
public:
    enum class Result {
        Done,
        // The server closed the connection, with or without a close_notify;
        // in a handshake also when it reset the connection.
        Ended,
        Failed,
    };
    using Handler = std::function<void(Result result, std::size_t bytes)>;
    using Request = std::array<boost::asio::const_buffer, 2>;

    virtual ~TlsStream() = default;

    // False when the trust settings cannot be used (an unreadable CA file);
    // errorText() tells why.
    virtual bool usable() const = 0;
    // Starts a client handshake over the connected `socket`; `serverName` is
    // sent as SNI when it is a name rather than an address.
    virtual void asyncHandshake(boost::asio::ip::tcp::socket& socket, const std::string& serverName,
                                Handler done) = 0;
    virtual void asyncWrite(const Request& request, Handler done) = 0;
    virtual void asyncReadSome(boost::asio::mutable_buffer buffer, Handler done) = 0;
    // Forgets the stream; called before its socket is closed.
    virtual void drop() = 0;

    // Why the last operation failed, or why the stream is not usable.
    virtual std::string errorText() const = 0;
    // The fingerprint of the server's certificate in the last handshake.
    virtual std::string seenFingerprint() const = 0;
    // What a failed handshake means: CertificateChanged, CertificateUnknown
    // or HandshakeFailed.
    virtual TransportOutcome failure() const = 0;
};

}  // namespace vexel
