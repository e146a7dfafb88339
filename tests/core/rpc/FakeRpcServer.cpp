// SPDX-License-Identifier: MIT
#include "tests/core/rpc/FakeRpcServer.h"
#include <cstdlib>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexel::test {

namespace {

// Runs a small HTTP server on the loopback interface: the constructor opens the socket and starts
// an accept thread, which gives each client a thread of its own. A connection thread gathers bytes
// until a whole request is in, records it, then sends the next scripted turn or, when none is
// left, the prepared answer. Records and turns are shared under m_lock. Waits for input poll in
// slices of this length, so that m_stop is noticed soon after the destructor sets it.
constexpr int kPollMs = 50;

// Waits for input while the server runs; false once it stops.
bool waitReadable(int fd, const std::atomic<bool>& stop) {
    // A timeout or a failed poll goes round again and rechecks the flag; a hangup counts as
    // readable, so the following recv reports it.
    while (!stop) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, kPollMs) > 0) {
            return true;
        }
    }
    return false;
}

bool sendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One send may take only part of the text: if 4 of 10 bytes go out, the next pass sends 6
        // from offset 4. MSG_NOSIGNAL turns a closed peer into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

std::size_t contentLength(const std::string& head) {
    // The 16 below is the length of this search text, and strtoul stops at the line end. Without
    // the header the body counts as empty.
    const auto at = head.find("Content-Length: ");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 16, nullptr, 10);
}

}  // namespace

FakeRpcServer::FakeRpcServer(std::string answer) : m_answer(std::move(answer)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listenFd, 8);
    // The port was left at zero, so the system picked a free one, which is read back here.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeRpcServer::~FakeRpcServer() {
    // The flag must be set before the join, or serve() would never return. The socket is closed
    // last, when no thread polls it.
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

std::vector<std::string> FakeRpcServer::requestLines() const {
    const std::lock_guard lock(m_lock);
    return m_requestLines;
}

void FakeRpcServer::script(std::vector<Turn> turns) {
    const std::lock_guard lock(m_lock);
    // Replaces turns still waiting from an earlier call.
    m_turns.assign(turns.begin(), turns.end());
}

std::string FakeRpcServer::httpAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<std::string> FakeRpcServer::bodies() const {
    const std::lock_guard lock(m_lock);
    return m_bodies;
}

// Thread note: runs on the server's own thread, and each connection on one of
// its own; the records are shared under m_lock.
void FakeRpcServer::serve() {
    // Every client keeps its connection open, so each gets a thread of its own.
    std::vector<std::thread> connections;
    while (waitReadable(m_listenFd, m_stop)) {
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd >= 0) {
            connections.emplace_back([this, fd] {
                serveConnection(fd);
                ::close(fd);
            });
        }
    }
    // Destroying a thread that is still joinable would terminate the process.
    for (auto& connection : connections) {
        connection.join();
    }
}

void FakeRpcServer::serveConnection(int fd) {
    // Outlives a single request, since one recv may also bring the start of the next.
    std::string input;
    char buffer[65536];
    // One kept-alive connection: requests are answered until the client closes.
    while (true) {
        std::size_t headEnd = input.find("\r\n\r\n");
        bool continued = false;
        // With a 100-byte head and a length of 20, the request is complete at 124 bytes.
        while (headEnd == std::string::npos ||
               input.size() < headEnd + 4 + contentLength(input.substr(0, headEnd))) {
            // The interim reply goes out once per request, as a client may hold its body back
            // until it comes. A match inside the body lies past headEnd and is ignored.
            if (headEnd != std::string::npos && !continued &&
                input.find("Expect: 100-continue") < headEnd) {
                continued = sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
            }
            if (!waitReadable(fd, m_stop)) {
                return;
            }
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            input.append(buffer, static_cast<std::size_t>(got));
            headEnd = input.find("\r\n\r\n");
        }
        const std::string head = input.substr(0, headEnd);
        const std::size_t length = contentLength(head);
        Turn turn{httpAnswer(m_answer), Turn::Then::KeepOpen};
        {
            // The request is recorded before it is answered, so a client that has its answer finds
            // it in the records. The lock ends before the delay, which therefore holds up no other
            // connection.
            const std::lock_guard lock(m_lock);
            m_requestLines.push_back(head.substr(0, head.find("\r\n")));
            m_bodies.push_back(input.substr(headEnd + 4, length));
            if (!m_turns.empty()) {
                turn = std::move(m_turns.front());
                m_turns.pop_front();
            }
        }
        input.erase(0, headEnd + 4 + length);
        std::this_thread::sleep_for(turn.delay);
        if (!sendAll(fd, turn.raw) || turn.then == Turn::Then::Close) {
            return;
        }
        if (turn.then == Turn::Then::Hang) {
            // Silent until the client gives up and closes.
            while (waitReadable(fd, m_stop) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            return;
        }
    }
}

}  // namespace vexel::test
