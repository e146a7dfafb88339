// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace vexel::test {

// A small WebSocket server on 127.0.0.1 that sends whatever a test gives it to
// every connected client. Runs on a thread of its own until destroyed.
class TestWebSocketServer {
public:
    explicit TestWebSocketServer(int port);
    ~TestWebSocketServer();
    TestWebSocketServer(const TestWebSocketServer&) = delete;
    TestWebSocketServer& operator=(const TestWebSocketServer&) = delete;

    // Waits until at least `count` connections were opened so far.
    bool waitForConnections(int count, std::chrono::milliseconds limit);
    void sendToAll(const std::string& text);
    // Closes every open connection from the server's side.
    void closeAll();

private:
    struct Server;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
};

}  // namespace vexel::test
