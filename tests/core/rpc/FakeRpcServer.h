// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexel::test {

// A fake engine endpoint: an HTTP server on 127.0.0.1 that records each
// request and answers every one with the same prepared text, each connection
// on a thread of its own. It stands in for
// aria2c only where a test needs answers the real engine never gives, or the
// exact bytes the client sent.
class FakeRpcServer {
public:
    // How one request is answered, for transport faults a real engine cannot
    // be made to show on demand.
    struct Turn {
        enum class Then { KeepOpen, Close, Hang };
        // The raw bytes sent back, status line included.
        std::string raw;
        Then then = Then::KeepOpen;
        // How long the server thinks before it answers.
        std::chrono::milliseconds delay{0};
    };

    explicit FakeRpcServer(std::string answer);
    ~FakeRpcServer();
    FakeRpcServer(const FakeRpcServer&) = delete;
    FakeRpcServer& operator=(const FakeRpcServer&) = delete;

    int port() const { return m_port; }
    // The next requests, on whatever connection they come, are answered by
    // these turns in order; after them the prepared answer resumes.
    void script(std::vector<Turn> turns);
    // The answer the client gets for `body` as an HTTP/1.1 200 with its length.
    static std::string httpAnswer(const std::string& body);
    // The request lines ("POST /jsonrpc HTTP/1.1") and bodies received so far.
    std::vector<std::string> requestLines() const;
    std::vector<std::string> bodies() const;

private:
    void serve();
    void serveConnection(int fd);

    std::string m_answer;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_requestLines;
    std::vector<std::string> m_bodies;
    std::deque<Turn> m_turns;
    std::thread m_thread;
};

}  // namespace vexel::test
