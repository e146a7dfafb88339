// SPDX-License-Identifier: MIT
// websocketpp does not compile as C++20: this file is built as C++17.
#include "core/rpc/NotificationListener.h"
#include <exception>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include "base/Logger.h"
#include "core/rpc/EngineNotification.h"
#include "core/rpc/EventSession.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/TlsLibrary.h"
#include "core/rpc/TlsModule.h"

namespace vexel {

namespace {

using PlainClient = websocketpp::client<websocketpp::config::asio_client>;

// Thread: the sink's callbacks run on the listener's thread.
EventSink queueSink(NotificationQueue& queue) {
    // The sink captures the queue by reference, so the queue has to outlive the connection that
    // holds this sink.
    EventSink sink;
    sink.message = [&queue](const std::string& payload) {
        std::string error;
        auto notification = parseEngineNotification(payload, error);
        // Parsing has three outcomes: an error is logged and the payload dropped, a notification
        // is queued, and a payload that gives neither is ignored in silence.
        if (!error.empty()) {
            logLine("rpc notiry error(ThreadNotify): " + error);
            return;
        }
        if (notification) {
            queue.push(std::move(*notification));
        }
    };
    sink.log = [](const std::string& line) { logLine(line); };
    return sink;
}

}  // namespace

NotificationListener::NotificationListener(NotificationQueue& queue, std::string url)
    : m_connection(std::make_unique<EventSession<PlainClient>>(std::move(url), queueSink(queue))) {}

NotificationListener::NotificationListener(NotificationQueue& queue,
                                           const EngineEndpoint& endpoint) {
    if (!endpoint.tls) {
        m_connection =
            std::make_unique<EventSession<PlainClient>>(endpoint.eventsUrl(), queueSink(queue));
        return;
    }
    const TlsLibrary& library = TlsLibrary::shared();
    // When loading failed, m_connection stays null, and start() and connected() test for that.
    if (library.module() == nullptr) {
        logLine("rpc notify error(ThreadNotify): " + library.error());
        return;
    }
    m_connection = library.module()->makeEvents(endpoint, endpoint.eventsUrl(), queueSink(queue));
}

NotificationListener::~NotificationListener() {
    stop();
}

void NotificationListener::start() {
    // A joinable thread means the listener was already started; assigning over a joinable
    // std::thread would end the program.
    if (!m_connection || m_thread.joinable() || m_connection->stopping) {
        return;
    }
    try {
        // Set up here, so that stop() always finds an event loop to post to.
        m_connection->setUp();
    } catch (const std::exception& error) {
        // The thread is not created after a failed setup, so stop() and reconnect() find nothing
        // joinable and return at once.
        logLine(std::string("rpc notiry error(ThreadNotify): ") + error.what());
        return;
    }
    // The thread works through `this`, which is why the destructor calls stop() to join it before
    // the members are destroyed.
    m_thread = std::thread([this] { m_connection->threadNotify(); });
}

void NotificationListener::stop() {
    // A joinable thread also proves that m_connection is set, since start() creates one only with
    // a connection; no null check is needed below.
    if (!m_thread.joinable()) {
        return;
    }
    // The close is posted before the join, because join() returns only once threadNotify() has
    // ended. Calling this on the listener's own thread would make it join itself.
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
    return m_connection && m_connection->open;
}

}  // namespace vexel
