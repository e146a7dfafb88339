// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexel::test {

// A fake engine endpoint: an HTTP server on 127.0.0.1 that records each
// request and answers every one with the same prepared text. It stands in for
// aria2c only where a test needs answers the real engine never gives, or the
// exact bytes the client sent.
class FakeRpcServer {
public:
    explicit FakeRpcServer(std::string answer);
    ~FakeRpcServer();
    FakeRpcServer(const FakeRpcServer&) = delete;
    FakeRpcServer& operator=(const FakeRpcServer&) = delete;

    int port() const { return m_port; }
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
    std::thread m_thread;
};

}  // namespace vexel::test
