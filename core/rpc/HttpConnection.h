// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/TlsStream.h"
#include "core/rpc/TransportCounters.h"
#include "core/rpc/TransportOutcome.h"

namespace vexel {

// One kept-alive HTTP/1.1 connection, plain or over TLS, to an engine's
// endpoint (never through a proxy) that carries one POST at a time, each within
// a time limit. A TLS connection keeps its session for its whole life: one
// handshake per connection. The TLS side comes from the TLS module, loaded
// the first time a TLS endpoint is targeted; without it such an endpoint
// answers TlsMissing.
//
// Thread note: not thread-safe; one thread at a time uses it (the owner hands
// it from one to the next). The Asio handlers run inside post(), on the
// calling thread; only the counters are shared.
class HttpConnection {
public:
    using Outcome = TransportOutcome;
    // A failed handshake is not tried again before this pause is over, so a
    // caller polling in a loop does not hammer the server.
    static constexpr std::chrono::milliseconds kHandshakeRetryPause{2000};

    struct Answer {
        Outcome outcome = Outcome::Closed;
        int status = 0;
        // The body, or what came of it before the answer broke off.
        std::string body;
        // TLS: the fingerprint of the server's certificate, when one was seen.
        std::string fingerprint;
    };

    // Each connection opened and handshake made is counted into `counters`.
    HttpConnection(std::chrono::milliseconds connectLimit, std::chrono::milliseconds requestLimit,
                   TransportCounters& counters);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Posts `body` as application/json to <endpoint's URL base><path> and
    // reads the answer, all within the request limit. A kept connection the
    // server has closed meanwhile is replaced and the request sent once more,
    // but only when nothing of an answer came back: an answer begun means the
    // request may have been carried out.
    Answer post(const EngineEndpoint& endpoint, const std::string& path, const std::string& body);
    // Opens the connection (and shakes hands) without sending a byte: a
    // pinned endpoint without a pin answers CertificateUnknown with the
    // server's fingerprint for the user to accept.
    Answer probe(const EngineEndpoint& endpoint);
    // Drops the kept connection; the next post opens a new one.
    void close();

private:
    using Clock = std::chrono::steady_clock;

    // Drops the connection when `endpoint` differs from the current one.
    void target(const EngineEndpoint& endpoint);
    // Opens a connection to the endpoint and shakes hands when it is TLS:
    // Answered when it is ready to carry a request.
    Answer connect(Clock::time_point deadline);
    // Connects the socket to one of the host's addresses.
    Outcome connectSocket(Clock::time_point deadline);
    // The host's addresses: an address itself without asking the resolver
    // (whose thread Asio starts at its first question), else the resolver's.
    Outcome resolve(Clock::time_point deadline, std::vector<boost::asio::ip::tcp::endpoint>& peers);
    Answer handshake(Clock::time_point deadline);
    // One request and its answer over the open connection.
    Answer exchange(const std::string& head, const std::string& body, Clock::time_point deadline);
    // Runs the pending operation until its handler set `done`, at most until
    // `deadline`; when time runs out the connection is closed and false
    // returned.
    bool runUntil(const bool& done, Clock::time_point deadline,
                  boost::asio::ip::tcp::resolver* resolver = nullptr);

    std::chrono::milliseconds m_connectLimit;
    std::chrono::milliseconds m_requestLimit;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    EngineEndpoint m_endpoint;
    // Set for a TLS endpoint once the module made it.
    std::unique_ptr<TlsStream> m_tls;
    // Why a TLS endpoint has no stream: the module could not be loaded.
    std::string m_tlsMissing;
    TransportCounters& m_counters;
    // The last failed handshake, answered again until the pause is over.
    Answer m_handshakeFailure;
    Clock::time_point m_handshakeFailedAt;
    std::array<char, 64 * 1024> m_buffer{};
};

}  // namespace vexel
