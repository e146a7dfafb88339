// SPDX-License-Identifier: MIT
// websocketpp does not compile as C++20: this file is built as C++17.
#include "tests/core/rpc/TestWebSocketServer.h"
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

namespace vexel::test {

using WsServer = websocketpp::server<websocketpp::config::asio>;

// `openedCount` is written by the open handler and read by the test's thread, so `lock` guards it
// and `opened` signals it. `open` goes without a lock because work from other threads reaches it
// through onServerThread().
struct TestWebSocketServer::Server {
    WsServer endpoint;
    // Touched on the server's thread only.
    std::set<websocketpp::connection_hdl, std::owner_less<websocketpp::connection_hdl>> open;
    std::mutex lock;
    std::condition_variable opened;
    // Counts openings and does not go down on a close: after closeAll() and one reconnect, a test
    // waits for 2, not 1.
    int openedCount = 0;

    // Runs `work` on the server's thread and waits for it.
    template <typename Work>
    void onServerThread(Work work) {
        std::promise<void> done;
        // Capturing by reference holds because this frame waits below until `work` has run.
        // Calling this from a handler would deadlock, as the server's thread would wait for
        // itself.
        endpoint.get_io_service().post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

TestWebSocketServer::TestWebSocketServer(int port) : m_server(std::make_unique<Server>()) {
    WsServer& endpoint = m_server->endpoint;
    endpoint.clear_access_channels(websocketpp::log::alevel::all);
    endpoint.clear_error_channels(websocketpp::log::elevel::all);
    endpoint.init_asio();
    // Lets a new server bind a port on which connections of an earlier one still linger.
    endpoint.set_reuse_addr(true);
    // Thread: the handlers run on the server's thread.
    endpoint.set_open_handler([this](websocketpp::connection_hdl connection) {
        m_server->open.insert(connection);
        {
            const std::lock_guard guard(m_server->lock);
            ++m_server->openedCount;
        }
        m_server->opened.notify_all();
    });
    endpoint.set_close_handler(
        [this](websocketpp::connection_hdl connection) { m_server->open.erase(connection); });
    // Listening starts before the thread does, so a client can connect as soon as the constructor
    // returns, and a failed bind throws here with no thread to join.
    endpoint.listen(websocketpp::lib::asio::ip::tcp::endpoint(
        websocketpp::lib::asio::ip::address::from_string("127.0.0.1"),
        static_cast<unsigned short>(port)));
    endpoint.start_accept();
    m_thread = std::thread([this] { m_server->endpoint.run(); });
}

TestWebSocketServer::~TestWebSocketServer() {
    // stop() runs on the server's thread and lets run() return. The join must come before
    // `m_server` is destroyed, since the handlers use it.
    m_server->endpoint.get_io_service().post([this] { m_server->endpoint.stop(); });
    m_thread.join();
}

bool TestWebSocketServer::waitForConnections(int count, std::chrono::milliseconds limit) {
    std::unique_lock guard(m_server->lock);
    // The condition is checked before waiting, so connections opened before the call count too.
    // The result is false if the limit passes first.
    return m_server->opened.wait_for(guard, limit, [&] { return m_server->openedCount >= count; });
}

void TestWebSocketServer::sendToAll(const std::string& text) {
    m_server->onServerThread([&] {
        for (const auto& connection : m_server->open) {
            // The overload with an error code does not throw, so one client that has gone does not
            // keep the text from the others.
            websocketpp::lib::error_code ignored;
            m_server->endpoint.send(connection, text, websocketpp::frame::opcode::text, ignored);
        }
    });
}

void TestWebSocketServer::closeAll() {
    m_server->onServerThread([&] {
        for (const auto& connection : m_server->open) {
            websocketpp::lib::error_code ignored;
            m_server->endpoint.close(connection, websocketpp::close::status::going_away, "",
                                     ignored);
        }
    });
}

}  // namespace vexel::test
