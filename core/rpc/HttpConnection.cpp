// SPDX-License-Identifier: MIT
#include "core/rpc/HttpConnection.h"
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>
#include <exception>
#include <string_view>

#include <sys/socket.h>
#include <unistd.h>

#include "base/Logger.h"
#include "core/rpc/HttpResponseParser.h"
#include "core/rpc/TlsLibrary.h"
#include "core/rpc/TlsModule.h"

namespace vexel {

namespace {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Sends HTTP POST requests over one kept connection, plain or TLS, and blocks the caller until
// there is an answer, a failure or a deadline. post() selects the endpoint, connects and
// handshakes if no socket is open, then writes the request and feeds the reply to a parser. Each
// network step starts an asynchronous operation whose handler writes to local variables, and
// runUntil() drives the event loop until that handler has run. A step that times out leaves the
// connection closed, so the next call connects anew.
std::string requestHead(const EngineEndpoint& endpoint, const std::string& path,
                        std::size_t bodySize) {
    return "POST " + path + " HTTP/1.1\r\nHost: " + endpoint.authority() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bodySize) +
           "\r\nConnection: keep-alive\r\n\r\n";
}

}  // namespace

HttpConnection::HttpConnection(std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds requestLimit, TransportCounters& counters)
    : m_connectLimit(connectLimit),
      m_requestLimit(requestLimit),
      m_io(1),
      m_socket(m_io),
      m_counters(counters) {}

HttpConnection::~HttpConnection() {
    close();
}

// Keeps the connection while the endpoint stays equal. A different one discards the socket, the
// TLS stream and the remembered handshake failure, which all belong to the old endpoint.
void HttpConnection::target(const EngineEndpoint& endpoint) {
    if (endpoint == m_endpoint) {
        return;
    }
    // Must come before the reset below, because it drops the old TLS stream's state while that
    // stream still exists.
    close();
    m_endpoint = endpoint;
    m_tls.reset();
    m_tlsMissing.clear();
    m_handshakeFailedAt = {};
    if (!endpoint.tls) {
        return;
    }
    const TlsLibrary& library = TlsLibrary::shared();
    if (library.module() == nullptr) {
        // Not reported here: connect() returns this text as TlsMissing.
        m_tlsMissing = library.error();
        return;
    }
    m_tls = library.module()->makeStream(endpoint);
}

HttpConnection::Answer HttpConnection::post(const EngineEndpoint& endpoint, const std::string& path,
                                            const std::string& body) {
    // One deadline covers connecting, both passes of the loop and reading the reply, so a resend
    // gets only the time that is left.
    const Clock::time_point deadline = Clock::now() + m_requestLimit;
    target(endpoint);
    const std::string head = requestHead(endpoint, path, body.size());
    while (true) {
        const bool reused = m_socket.is_open();
        if (!reused) {
            Answer connected = connect(deadline);
            if (connected.outcome != Outcome::Answered) {
                return connected;
            }
        }
        // A second pass always has a new connection, so this resends once.
        Answer answer = exchange(head, body, deadline);
        // Example: the engine closed an idle connection. The first pass has reused = true and gets
        // Closed, and exchange() has closed the socket. The second pass connects, has reused =
        // false and returns whatever comes. Broken is not resent, since part of a reply shows that
        // the request had arrived.
        if (answer.outcome != Outcome::Closed || !reused) {
            return answer;
        }
    }
}

// Sends no HTTP request, hence status 0. An open socket counts as answered without any traffic;
// otherwise connecting, and the handshake for TLS, is the test.
HttpConnection::Answer HttpConnection::probe(const EngineEndpoint& endpoint) {
    target(endpoint);
    if (m_socket.is_open()) {
        return {Outcome::Answered, 0, {}, m_tls ? m_tls->seenFingerprint() : std::string()};
    }
    return connect(Clock::now() + m_requestLimit);
}

void HttpConnection::close() {
    if (m_tls) {
        m_tls->drop();
    }
    ErrorCode ignored;
    m_socket.close(ignored);
}

HttpConnection::Answer HttpConnection::connect(Clock::time_point deadline) {
    // Has to come first: further down a null m_tls means a plain connection, and a TLS endpoint's
    // request would go out unencrypted.
    if (m_endpoint.tls && !m_tls) {
        return {Outcome::TlsMissing, 0, m_tlsMissing, {}};
    }
    // Within the pause after a failed handshake the stored answer is returned without opening a
    // socket. A default time point means that no failure is stored.
    if (m_tls && m_handshakeFailedAt != Clock::time_point{} &&
        Clock::now() < m_handshakeFailedAt + kHandshakeRetryPause) {
        return m_handshakeFailure;
    }
    const Outcome connected = connectSocket(std::min(deadline, Clock::now() + m_connectLimit));
    if (connected != Outcome::Answered) {
        return {connected, 0, {}, {}};
    }
    ++m_counters.connectionsOpened;
    if (!m_tls) {
        return {Outcome::Answered, 0, {}, {}};
    }
    // The handshake gets a connect limit of its own. With limits of 3 s to connect and 10 s per
    // request, socket and handshake may take 3 s each, which leaves at least 4 s for the exchange.
    Answer answer = handshake(std::min(deadline, Clock::now() + m_connectLimit));
    // Timeouts and a vanished engine are not remembered, so the next call tries again at once.
    if (answer.outcome != Outcome::Answered && answer.outcome != Outcome::TimedOut &&
        answer.outcome != Outcome::Refused) {
        m_handshakeFailure = answer;
        m_handshakeFailedAt = Clock::now();
    }
    return answer;
}

HttpConnection::Outcome HttpConnection::resolve(Clock::time_point deadline,
                                                std::vector<Tcp::endpoint>& peers) {
    ErrorCode error;
    const asio::ip::address literal = asio::ip::make_address(m_endpoint.host, error);
    if (!error) {
        peers.emplace_back(literal, static_cast<unsigned short>(m_endpoint.port));
        return Outcome::Answered;
    }
    Tcp::resolver resolver(m_io);
    bool done = false;
    try {
        resolver.async_resolve(m_endpoint.host, std::to_string(m_endpoint.port),
                               Tcp::resolver::numeric_service,
                               [&](const ErrorCode& result, Tcp::resolver::results_type found) {
                                   error = result;
                                   for (const auto& address : found) {
                                       peers.push_back(address.endpoint());
                                   }
                                   done = true;
                               });
    } catch (const std::exception& failure) {
        // Asio resolves on a thread it starts at the first request and throws
        // when none can start (the process limit): no connection this time.
        logLine(std::string("rpc error(connect): ") + failure.what());
        return Outcome::Refused;
    }
    if (!runUntil(done, deadline, &resolver)) {
        return Outcome::TimedOut;
    }
    return error ? Outcome::Refused : Outcome::Answered;
}

// Tries the addresses in order until one connects. They share one deadline, so an address that
// never responds can use it up and end the loop with TimedOut.
HttpConnection::Outcome HttpConnection::connectSocket(Clock::time_point deadline) {
    std::vector<Tcp::endpoint> peers;
    const Outcome resolved = resolve(deadline, peers);
    if (resolved != Outcome::Answered) {
        return resolved;
    }
    ErrorCode error;
    bool done = false;
    for (const Tcp::endpoint& peer : peers) {
        // Opened here rather than by Asio so the engine and other programs
        // the process spawns do not inherit the connection.
        const int fd = ::socket(peer.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        m_socket.assign(peer.protocol(), fd, error);
        // The socket owns the descriptor only after a successful assign; until then it has to be
        // closed by hand.
        if (error) {
            ::close(fd);
            continue;
        }
        done = false;
        m_socket.async_connect(peer, [&](const ErrorCode& result) {
            error = result;
            done = true;
        });
        if (!runUntil(done, deadline)) {
            return Outcome::TimedOut;
        }
        if (!error) {
            // Small requests go out without waiting to be merged. The result is ignored, as the
            // connection works without the option.
            m_socket.set_option(Tcp::no_delay(true), error);
            return Outcome::Answered;
        }
        // assign() fails on a socket that is still open, so it is closed before the next address.
        close();
    }
    return Outcome::Refused;
}

HttpConnection::Answer HttpConnection::handshake(Clock::time_point deadline) {
    // Filled in for the case that the stream is unusable from the start; the later branches
    // overwrite the outcome.
    Answer answer{Outcome::HandshakeFailed, 0, m_tls->errorText(), {}};
    if (!m_tls->usable()) {
        close();
        return answer;
    }
    TlsStream::Result result = TlsStream::Result::Failed;
    bool done = false;
    m_tls->asyncHandshake(m_socket, m_endpoint.host, [&](TlsStream::Result outcome, std::size_t) {
        result = outcome;
        done = true;
    });
    // Counts handshakes started, whatever their result, while connectionsOpened counts only
    // sockets that connected.
    ++m_counters.handshakesMade;
    if (!runUntil(done, deadline)) {
        answer.outcome = Outcome::TimedOut;
        return answer;
    }
    // Read before any close() drops the stream's state, so failed handshakes report the
    // fingerprint too.
    answer.fingerprint = m_tls->seenFingerprint();
    if (result == TlsStream::Result::Ended) {
        // The engine went away during the handshake: it is not there, which
        // says nothing about its certificate.
        answer.outcome = Outcome::Refused;
        close();
        return answer;
    }
    if (result != TlsStream::Result::Done) {
        answer.outcome = m_tls->failure();
        answer.body = m_tls->errorText();
        close();
        return answer;
    }
    answer.outcome = Outcome::Answered;
    return answer;
}

HttpConnection::Answer HttpConnection::exchange(const std::string& head, const std::string& body,
                                                Clock::time_point deadline) {
    Answer answer;
    ErrorCode error;
    bool done = false;
    // The buffers only point at `head` and `body`, which must stay alive until the write handler
    // has run; runUntil() sees to that even on a timeout.
    const std::array<asio::const_buffer, 2> request{asio::buffer(head), asio::buffer(body)};
    auto onWritten = [&](const ErrorCode& result, std::size_t) {
        error = result;
        done = true;
    };
    if (m_tls) {
        m_tls->asyncWrite(request, [&](TlsStream::Result result, std::size_t) {
            done = true;
            if (result != TlsStream::Result::Done) {
                error = asio::error::broken_pipe;
            }
        });
    } else {
        asio::async_write(m_socket, request, onWritten);
    }
    if (!runUntil(done, deadline)) {
        answer.outcome = Outcome::TimedOut;
        return answer;
    }
    if (error) {
        close();
        return answer;
    }

    HttpResponseParser parser;
    while (parser.state() == HttpResponseParser::State::Incomplete) {
        std::size_t received = 0;
        done = false;
        auto onRead = [&](const ErrorCode& result, std::size_t bytes) {
            error = result;
            received = bytes;
            done = true;
        };
        if (m_tls) {
            m_tls->asyncReadSome(asio::buffer(m_buffer),
                                 [&](TlsStream::Result result, std::size_t bytes) {
                                     received = bytes;
                                     done = true;
                                     if (result == TlsStream::Result::Ended) {
                                         error = asio::error::eof;
                                     } else if (result == TlsStream::Result::Failed) {
                                         error = asio::error::connection_reset;
                                     } else {
                                         error = {};
                                     }
                                 });
        } else {
            m_socket.async_read_some(asio::buffer(m_buffer), onRead);
        }
        if (!runUntil(done, deadline)) {
            answer.outcome = Outcome::TimedOut;
            answer.body = parser.body();
            return answer;
        }
        // Fed before the error is looked at, so bytes that arrive together with the end of the
        // stream still count.
        parser.feed(std::string_view(m_buffer.data(), received));
        if (error == asio::error::eof) {
            // The end of the stream may be what completes a reply, so the parser is told and
            // decides.
            parser.finish();
        } else if (error) {
            break;
        }
    }
    answer.status = parser.status();
    answer.body = parser.body();
    if (parser.state() == HttpResponseParser::State::Complete) {
        answer.outcome = Outcome::Answered;
    } else {
        // Closed means that no reply had begun, the one outcome post() may resend after; Broken
        // means that it stopped partway.
        answer.outcome = parser.started() ? Outcome::Broken : Outcome::Closed;
    }
    // Leftover bytes of an unfinished reply would be read as the start of the next one, so only a
    // complete reply keeps the connection.
    if (!parser.keepAlive() || answer.outcome != Outcome::Answered) {
        close();
    }
    return answer;
}

// Runs the event loop until a handler sets `done`. On false the operation has been aborted, its
// handler has run and the connection is closed, so callers may let their locals go.
bool HttpConnection::runUntil(const bool& done, Clock::time_point deadline,
                              Tcp::resolver* resolver) {
    // A context that ran out of work stays stopped, and would run nothing for the next operation
    // without this.
    m_io.restart();
    while (!done && Clock::now() < deadline) {
        // Zero has two causes: the deadline passed, which the loop condition catches, or no work
        // is left, in which case `done` can no longer change.
        if (m_io.run_one_until(deadline) == 0 && m_io.stopped()) {
            break;
        }
    }
    if (done) {
        return true;
    }
    // Closing aborts the pending operation; its handler still has to run
    // before the variables it writes to go out of scope.
    if (resolver != nullptr) {
        resolver->cancel();
    }
    ErrorCode ignored;
    m_socket.close(ignored);
    m_io.restart();
    m_io.run();
    // The TLS stream goes only once nothing of it is pending.
    close();
    // Still a timeout even if the handler set `done` while draining, because the socket is already
    // closed.
    return false;
}

}  // namespace vexel
