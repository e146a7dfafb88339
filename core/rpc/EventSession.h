// SPDX-License-Identifier: MIT
#pragma once
// websocketpp does not compile as C++20: whoever includes this is built as
// C++17. The configuration (plain or TLS) is the includer's choice, so the
// plain listener and the TLS module share this one session.

#include <algorithm>
#include <exception>
#include <string>
#include <websocketpp/client.hpp>

#include "core/rpc/EventConnection.h"

namespace vexel {

// One WebSocket connection to the engine, connected again after a short,
// growing pause whenever it fails or closes.
//
// Set up before the thread starts; afterwards everything here but `stopping`
// and `open` is touched on the listener's thread only.
template <typename Client>
struct EventSession : EventConnection {
    static constexpr long kFirstRetryMs = 250;
    static constexpr long kLastRetryMs = 5000;
    static constexpr long kCloseHandshakeMs = 1000;

    EventSession(std::string address, EventSink target)
        : url(std::move(address)), sink(std::move(target)) {}

    void setUp() override;
    void threadNotify() override;
    void postClose() override {
        client.get_io_service().post([this] { close(); });
    }
    void postReconnect(std::string address) override {
        client.get_io_service().post(
            [this, moved = std::move(address)]() mutable { reconnectTo(std::move(moved)); });
    }
    void connect();
    void scheduleReconnect();
    void onConnectionLost();
    void close();
    void reconnectTo(std::string address);

    std::string url;
    EventSink sink;
    Client client;
    typename Client::connection_ptr current;
    typename Client::timer_ptr retryTimer;
    long retryMs = kFirstRetryMs;
    bool lossLogged = false;
};

template <typename Client>
void EventSession<Client>::setUp() {
    // The library's own logs would go to standard output on every retry.
    client.clear_access_channels(websocketpp::log::alevel::all);
    client.clear_error_channels(websocketpp::log::elevel::all);
    client.init_asio();
    // Thread: the handlers below run on the listener's thread.
    client.set_message_handler(
        [this](websocketpp::connection_hdl, typename Client::message_ptr message) {
            sink.message(message->get_payload());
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

template <typename Client>
void EventSession<Client>::connect() {
    if (stopping) {
        return;
    }
    websocketpp::lib::error_code error;
    current = client.get_connection(url, error);
    if (error) {
        current.reset();
        sink.log("rpc notify error(ThreadNotify): could not create connection because:" +
                 error.message());
        return;
    }
    current->set_close_handshake_timeout(kCloseHandshakeMs);
    client.connect(current);
}

template <typename Client>
void EventSession<Client>::onConnectionLost() {
    current.reset();
    open = false;
    if (!lossLogged && !stopping) {
        // Once per loss, not once per retry while the engine is away.
        sink.log("rpc notify error(ThreadNotify): rpc client exit");
        lossLogged = true;
    }
    scheduleReconnect();
}

template <typename Client>
void EventSession<Client>::scheduleReconnect() {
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

template <typename Client>
void EventSession<Client>::reconnectTo(std::string address) {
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

template <typename Client>
void EventSession<Client>::close() {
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

template <typename Client>
void EventSession<Client>::threadNotify() {
    try {
        connect();
    } catch (const std::exception& error) {
        sink.log(std::string("rpc notiry error(ThreadNotify): ") + error.what());
        return;
    }
    while (true) {
        try {
            client.run();
            break;
        } catch (const std::exception& error) {
            // Nothing should escape the handlers; if the library throws, go on
            // with a fresh connection.
            sink.log(std::string("rpc notiry error(ThreadNotify): ") + error.what());
            current.reset();
            scheduleReconnect();
        }
    }
    sink.log("rpc notify error(ThreadNotify): rpc client exit");
}

}  // namespace vexel
