// SPDX-License-Identifier: MIT
// websocketpp does not compile as C++20: this file is built as C++17.
#include "core/rpc/NotificationListener.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

#include "base/Logger.h"
#include "core/rpc/EngineNotification.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/TlsTrust.h"

namespace vexel {

namespace {

using PlainClient = websocketpp::client<websocketpp::config::asio_client>;
using TlsClient = websocketpp::client<websocketpp::config::asio_tls_client>;

constexpr long kFirstRetryMs = 250;
constexpr long kLastRetryMs = 5000;
constexpr long kCloseHandshakeMs = 1000;

}  // namespace

// What the listener's thread drives, whatever the scheme.
struct NotificationListener::Connection {
    virtual ~Connection() = default;
    virtual void setUp() = 0;
    // The thread's body: connects, then runs the event loop until close().
    virtual void threadNotify() = 0;
    // Any thread: the work is posted to the listener's thread.
    virtual void postClose() = 0;
    virtual void postReconnect(std::string address) = 0;

    std::atomic<bool> stopping{false};
    std::atomic<bool> open{false};
};

// Set up before the thread starts; afterwards everything here but `stopping`
// and `open` is touched on the listener's thread only.
template <typename Client>
struct NotificationListener::Session : NotificationListener::Connection {
    Session(NotificationQueue& target, std::string address)
        : queue(target), url(std::move(address)) {}

    void setUp() override;
    void threadNotify() override;
    void postClose() override {
        client.get_io_service().post([this] { close(); });
    }
    void postReconnect(std::string address) override {
        client.get_io_service().post(
            [this, moved = std::move(address)]() mutable { reconnectTo(std::move(moved)); });
    }
    // TLS only: the context of each new connection.
    void setUpTls(const EngineEndpoint& endpoint);
    void connect();
    void scheduleReconnect();
    void onConnectionLost();
    void onMessage(const std::string& payload);
    void close();
    void reconnectTo(std::string address);

    NotificationQueue& queue;
    std::string url;
    Client client;
    typename Client::connection_ptr current;
    typename Client::timer_ptr retryTimer;
    long retryMs = kFirstRetryMs;
    bool lossLogged = false;
    std::unique_ptr<TlsTrust> trust;
};

template <typename Client>
void NotificationListener::Session<Client>::setUp() {
    // The library's own logs would go to standard output on every retry.
    client.clear_access_channels(websocketpp::log::alevel::all);
    client.clear_error_channels(websocketpp::log::elevel::all);
    client.init_asio();
    // Thread: the handlers below run on the listener's thread.
    client.set_message_handler(
        [this](websocketpp::connection_hdl, typename Client::message_ptr message) {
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

template <typename Client>
void NotificationListener::Session<Client>::connect() {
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

template <typename Client>
void NotificationListener::Session<Client>::onConnectionLost() {
    current.reset();
    open = false;
    if (!lossLogged && !stopping) {
        // Once per loss, not once per retry while the engine is away.
        logLine("rpc notify error(ThreadNotify): rpc client exit");
        lossLogged = true;
    }
    scheduleReconnect();
}

template <typename Client>
void NotificationListener::Session<Client>::scheduleReconnect() {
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
void NotificationListener::Session<Client>::onMessage(const std::string& payload) {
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

template <typename Client>
void NotificationListener::Session<Client>::reconnectTo(std::string address) {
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
void NotificationListener::Session<Client>::close() {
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
void NotificationListener::Session<Client>::setUpTls(const EngineEndpoint& endpoint) {
    trust = std::make_unique<TlsTrust>(endpoint);
    client.set_tls_init_handler([this](websocketpp::connection_hdl) {
        namespace ssl = boost::asio::ssl;
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        std::string error;
        if (!trust->configure(*context, error)) {
            logLine("rpc notify error(ThreadNotify): " + error);
        }
        trust->reset();
        context->set_verify_callback([this](bool preverified, ssl::verify_context& verify) {
            const bool accepted = trust->verify(preverified, verify);
            if (!accepted && !lossLogged &&
                trust->failure() == TransportOutcome::CertificateChanged) {
                logLine("rpc notify error(ThreadNotify): certificate changed, the server showed " +
                        trust->seenFingerprint());
            }
            return accepted;
        });
        return context;
    });
}

template <typename Client>
void NotificationListener::Session<Client>::threadNotify() {
    try {
        connect();
    } catch (const std::exception& error) {
        logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
        return;
    }
    while (true) {
        try {
            client.run();
            break;
        } catch (const std::exception& error) {
            // Nothing should escape the handlers; if the library throws, go on
            // with a fresh connection.
            logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
            current.reset();
            scheduleReconnect();
        }
    }
    logLine("rpc notify error(ThreadNotify): rpc client exit");
}

NotificationListener::NotificationListener(NotificationQueue& queue, std::string url)
    : m_connection(std::make_unique<Session<PlainClient>>(queue, std::move(url))) {}

NotificationListener::NotificationListener(NotificationQueue& queue,
                                           const EngineEndpoint& endpoint) {
    if (!endpoint.tls) {
        m_connection = std::make_unique<Session<PlainClient>>(queue, endpoint.eventsUrl());
        return;
    }
    auto session = std::make_unique<Session<TlsClient>>(queue, endpoint.eventsUrl());
    session->setUpTls(endpoint);
    m_connection = std::move(session);
}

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
    m_thread = std::thread([this] { m_connection->threadNotify(); });
}

void NotificationListener::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_connection->postClose();
    m_thread.join();
}

void NotificationListener::reconnect(std::string url) {
    if (!m_thread.joinable()) {
        return;
    }
    m_connection->postReconnect(std::move(url));
}

bool NotificationListener::connected() const {
    return m_connection->open;
}

}  // namespace vexel
