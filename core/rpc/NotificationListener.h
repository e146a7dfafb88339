// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/EventConnection.h"

namespace vexel {

class NotificationQueue;

// Holds one WebSocket connection to the engine and queues the download events
// it announces. Runs on a thread of its own from start() to stop(); when the
// connection fails or closes it connects again after a short, growing pause,
// so it also catches an engine that starts after it. A TLS endpoint is reached
// over wss:// under the same trust rules as its RPC requests; a certificate
// that is refused is retried only after the same growing pause; the TLS module
// is loaded only for such an endpoint.
class NotificationListener {
public:
    static constexpr const char* kDefaultUrl = "ws://127.0.0.1:2800/jsonrpc";

    explicit NotificationListener(NotificationQueue& queue, std::string url = kDefaultUrl);
    NotificationListener(NotificationQueue& queue, const EngineEndpoint& endpoint);
    ~NotificationListener();
    NotificationListener(const NotificationListener&) = delete;
    NotificationListener& operator=(const NotificationListener&) = delete;

    // Starts the listener's thread; a second call does nothing, and so does a
    // call for a TLS endpoint when the TLS module could not be loaded.
    void start();
    // Closes the connection and waits for the thread to end.
    void stop();
    // Whether the connection to the engine is open right now. Any thread.
    bool connected() const;
    // The engine was started again, perhaps on another port: later attempts go
    // to `url`, and the next one is made at once instead of after the pause.
    // The scheme stays the one the listener was made for (ws or wss). Any
    // thread.
    void reconnect(std::string url);

private:
    // Null for a TLS endpoint when the TLS module could not be loaded.
    std::unique_ptr<EventConnection> m_connection;
    std::thread m_thread;
};

}  // namespace vexel
