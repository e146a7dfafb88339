// SPDX-License-Identifier: MIT
#include "core/rpc/HttpConnection.h"
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>
#include <string_view>

#include <sys/socket.h>
#include <unistd.h>

#include "core/rpc/HttpResponseParser.h"

namespace vexel {

namespace {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

std::string requestHead(int port, const std::string& path, std::size_t bodySize) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bodySize) +
           "\r\nConnection: keep-alive\r\n\r\n";
}

}  // namespace

HttpConnection::HttpConnection(std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds requestLimit)
    : m_connectLimit(connectLimit), m_requestLimit(requestLimit), m_io(1), m_socket(m_io) {}

HttpConnection::~HttpConnection() {
    close();
}

HttpConnection::Answer HttpConnection::post(int port, const std::string& path,
                                            const std::string& body) {
    const Clock::time_point deadline = Clock::now() + m_requestLimit;
    if (m_socket.is_open() && m_port != port) {
        close();
    }
    const std::string head = requestHead(port, path, body.size());
    while (true) {
        const bool reused = m_socket.is_open();
        if (!reused) {
            const Outcome connected = connect(port, deadline);
            if (connected != Outcome::Answered) {
                return {connected, 0, {}};
            }
        }
        // A second pass always has a new connection, so this resends once.
        Answer answer = exchange(head, body, deadline);
        if (answer.outcome != Outcome::Closed || !reused) {
            return answer;
        }
    }
}

void HttpConnection::close() {
    ErrorCode ignored;
    m_socket.close(ignored);
}

HttpConnection::Outcome HttpConnection::connect(int port, Clock::time_point deadline) {
    // Opened here rather than by Asio so the engine and other programs the
    // process spawns do not inherit the connection.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Outcome::Refused;
    }
    ErrorCode error;
    m_socket.assign(Tcp::v4(), fd, error);
    if (error) {
        ::close(fd);
        return Outcome::Refused;
    }
    bool done = false;
    m_socket.async_connect(
        Tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)),
        [&](const ErrorCode& result) {
            error = result;
            done = true;
        });
    if (!runUntil(done, std::min(deadline, Clock::now() + m_connectLimit))) {
        return Outcome::TimedOut;
    }
    if (error) {
        close();
        return Outcome::Refused;
    }
    m_socket.set_option(Tcp::no_delay(true), error);
    m_port = port;
    ++m_connectionsOpened;
    return Outcome::Answered;
}

HttpConnection::Answer HttpConnection::exchange(const std::string& head, const std::string& body,
                                                Clock::time_point deadline) {
    Answer answer;
    ErrorCode error;
    bool done = false;
    const std::array<asio::const_buffer, 2> request{asio::buffer(head), asio::buffer(body)};
    asio::async_write(m_socket, request, [&](const ErrorCode& result, std::size_t) {
        error = result;
        done = true;
    });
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
        m_socket.async_read_some(asio::buffer(m_buffer),
                                 [&](const ErrorCode& result, std::size_t bytes) {
                                     error = result;
                                     received = bytes;
                                     done = true;
                                 });
        if (!runUntil(done, deadline)) {
            answer.outcome = Outcome::TimedOut;
            answer.body = parser.body();
            return answer;
        }
        parser.feed(std::string_view(m_buffer.data(), received));
        if (error == asio::error::eof) {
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
        answer.outcome = parser.started() ? Outcome::Broken : Outcome::Closed;
    }
    if (!parser.keepAlive() || answer.outcome != Outcome::Answered) {
        close();
    }
    return answer;
}

bool HttpConnection::runUntil(const bool& done, Clock::time_point deadline) {
    m_io.restart();
    while (!done && Clock::now() < deadline) {
        if (m_io.run_one_until(deadline) == 0 && m_io.stopped()) {
            break;
        }
    }
    if (done) {
        return true;
    }
    // Closing aborts the pending operation; its handler still has to run
    // before the variables it writes to go out of scope.
    close();
    m_io.restart();
    m_io.run();
    return false;
}

}  // namespace vexel
