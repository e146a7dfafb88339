// SPDX-License-Identifier: MIT
// websocketpp does not compile as C++20: this file is built as C++17.
#include "core/rpc/NotificationListener.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include "base/Logger.h"
#include "core/rpc/EngineNotification.h"
#include "core/rpc/NotificationQueue.h"

namespace vexel {

namespace {

using Client = websocketpp::client<websocketpp::config::asio_client>;

constexpr long kFirstRetryMs = 250;
constexpr long kLastRetryMs = 5000;
constexpr long kCloseHandshakeMs = 1000;

}  // namespace

// Set up before the thread starts; afterwards everything here but `stopping`
// and `open` is touched on the listener's thread only.
struct NotificationListener::Connection {
    Connection(NotificationQueue& target, std::string address)
        : queue(target), url(std::move(address)) {}

    void setUp();
    void connect();
    void scheduleReconnect();
    void onConnectionLost();
    void onMessage(const std::string& payload);
    void close();
    void reconnectTo(std::string address);

    NotificationQueue& queue;
    std::string url;
    Client client;
    Client::connection_ptr current;
    Client::timer_ptr retryTimer;
    long retryMs = kFirstRetryMs;
    bool lossLogged = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> open{false};
};

void NotificationListener::Connection::setUp() {
    // The library's own logs would go to standard output on every retry.
    client.clear_access_channels(websocketpp::log::alevel::all);
    client.clear_error_channels(websocketpp::log::elevel::all);
    client.init_asio();
    // Thread: the handlers below run on the listener's thread.
    client.set_message_handler([this](websocketpp::connection_hdl, Client::message_ptr message) {
        onMessage(message->get_payload());
    });
    client.set_open_handler([this](websocketpp::connection_hdl) {
        retryMs = kFirstRetryMs;
        lossLogged = false;
        open = true;
    });
    client.set_fail_handler([this](websocketpp::connection_hdl) { onConnectionLost(); });
    client.set_close_handler([this](websocketpp::connection_hdl) { onConnectionLost(); });
    // Keeps the event loop running between connections.
    client.start_perpetual();
}

void NotificationListener::Connection::connect() {
    if (stopping) {
        return;
    }
    websocketpp::lib::error_code error;
    current = client.get_connection(url, error);
    if (error) {
        current.reset();
        logLine("rpc notify error(ThreadNotify): could not create connection because:" +
                error.message());
        return;
    }
    current->set_close_handshake_timeout(kCloseHandshakeMs);
    client.connect(current);
}

void NotificationListener::Connection::onConnectionLost() {
    current.reset();
    open = false;
    if (!lossLogged && !stopping) {
        // Once per loss, not once per retry while the engine is away.
        logLine("rpc notify error(ThreadNotify): rpc client exit");
        lossLogged = true;
    }
    scheduleReconnect();
}

void NotificationListener::Connection::scheduleReconnect() {
    if (stopping) {
        return;
    }
    retryTimer = client.set_timer(retryMs, [this](const websocketpp::lib::error_code& error) {
        if (!error) {
            connect();
        }
    });
    retryMs = std::min(retryMs * 2, kLastRetryMs);
}

void NotificationListener::Connection::onMessage(const std::string& payload) {
    std::string error;
    auto notification = parseEngineNotification(payload, error);
    if (!error.empty()) {
        logLine("rpc notiry error(ThreadNotify): " + error);
        return;
    }
    if (notification) {
        queue.push(std::move(*notification));
    }
}

void NotificationListener::Connection::reconnectTo(std::string address) {
    url = std::move(address);
    retryMs = kFirstRetryMs;
    if (current) {
        // An attempt under way, or a connection still open: when it ends, the
        // next attempt follows after the first, short pause.
        return;
    }
    if (retryTimer) {
        retryTimer->cancel();
    }
    connect();
}

void NotificationListener::Connection::close() {
    stopping = true;
    client.stop_perpetual();
    if (retryTimer) {
        retryTimer->cancel();
    }
    if (current && current->get_state() == websocketpp::session::state::open) {
        websocketpp::lib::error_code ignored;
        current->close(websocketpp::close::status::going_away, "", ignored);
        return;
    }
    // Not open (connecting or closing): nothing worth a handshake.
    client.stop();
}

NotificationListener::NotificationListener(NotificationQueue& queue, std::string url)
    : m_connection(std::make_unique<Connection>(queue, std::move(url))) {}

NotificationListener::~NotificationListener() {
    stop();
}

void NotificationListener::start() {
    if (m_thread.joinable() || m_connection->stopping) {
        return;
    }
    try {
        // Set up here, so that stop() always finds an event loop to post to.
        m_connection->setUp();
    } catch (const std::exception& error) {
        logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
        return;
    }
    m_thread = std::thread([this] { threadNotify(); });
}

void NotificationListener::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_connection->client.get_io_service().post([this] { m_connection->close(); });
    m_thread.join();
}

void NotificationListener::reconnect(std::string url) {
    if (!m_thread.joinable()) {
        return;
    }
    m_connection->client.get_io_service().post([this, address = std::move(url)]() mutable {
        m_connection->reconnectTo(std::move(address));
    });
}

bool NotificationListener::connected() const {
    return m_connection->open;
}

void NotificationListener::threadNotify() {
    Connection& connection = *m_connection;
    try {
        connection.connect();
    } catch (const std::exception& error) {
        logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
        return;
    }
    while (true) {
        try {
            connection.client.run();
            break;
        } catch (const std::exception& error) {
            // Nothing should escape the handlers; if the library throws, go on
            // with a fresh connection.
            logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
            connection.current.reset();
            connection.scheduleReconnect();
        }
    }
    logLine("rpc notify error(ThreadNotify): rpc client exit");
}

}  // namespace vexel
