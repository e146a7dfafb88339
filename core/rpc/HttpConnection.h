// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <string>

namespace vexel {

// One kept-alive HTTP/1.1 connection to a server on 127.0.0.1 (never through a
// proxy) that carries one POST at a time, each within a time limit.
//
// Thread note: not thread-safe; the owner serialises every call. The Asio
// handlers run inside post(), on the calling thread.
class HttpConnection {
public:
    enum class Outcome {
        Answered,
        // Nothing accepted the connection.
        Refused,
        // The connection ended before any byte of an answer.
        Closed,
        // The connection ended or failed during the answer, or the answer was
        // not HTTP.
        Broken,
        TimedOut,
    };

    struct Answer {
        Outcome outcome = Outcome::Closed;
        int status = 0;
        // The body, or what came of it before the answer broke off.
        std::string body;
    };

    HttpConnection(std::chrono::milliseconds connectLimit, std::chrono::milliseconds requestLimit);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Posts `body` as application/json to http://127.0.0.1:<port><path> and
    // reads the answer, all within the request limit. A kept connection the
    // server has closed meanwhile is replaced and the request sent once more,
    // but only when nothing of an answer came back: an answer begun means the
    // request may have been carried out.
    Answer post(int port, const std::string& path, const std::string& body);
    // Drops the kept connection; the next post opens a new one.
    void close();
    // How many connections have been opened so far.
    long connectionsOpened() const { return m_connectionsOpened; }

private:
    using Clock = std::chrono::steady_clock;

    // Opens a connection to `port`: Answered when it is open.
    Outcome connect(int port, Clock::time_point deadline);
    // One request and its answer over the open connection.
    Answer exchange(const std::string& head, const std::string& body, Clock::time_point deadline);
    // Runs the pending operation until its handler set `done`, at most until
    // `deadline`; when time runs out the connection is closed and false
    // returned.
    bool runUntil(const bool& done, Clock::time_point deadline);

    std::chrono::milliseconds m_connectLimit;
    std::chrono::milliseconds m_requestLimit;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    int m_port = 0;
    long m_connectionsOpened = 0;
    std::array<char, 64 * 1024> m_buffer{};
};

}  // namespace vexel
