// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/downloads/TaskRequest.h"
#include "core/engine/NamedEnginePrompt.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

class NotificationListener;
class UserPrompt;
class Worker;

// What the program needs of one engine, on this computer or another: the RPC
// client, the event channel and its queue, the worker that sends the requests
// and paces the status poll, and the prompt whose notices name the engine.
// The local engine adds its process watch, a remote one its state watch; both
// drive the engine through this.
class EngineSession {
public:
    // What becomes of requests still queued when the session stops.
    enum class Queued {
        // Sent first: the engine is ours and ends after them.
        Send,
        // Dropped: the engine may be away for good.
        Drop,
    };

    // `confPath` names the configuration file the engine's changed options
    // are written back to; empty for an engine of another machine, whose
    // options are its own machine's.
    EngineSession(UserPrompt& prompt, std::string name, NamedEnginePrompt::Files files,
                  std::string confPath, bool developerMode);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Points the client and the event channel at the engine. Before start().
    void connectTo(const std::string& secret, const EngineEndpoint& endpoint);
    // Each engine event also calls `onEvent` (on the listener's thread) after
    // waking the worker. Before start().
    void setOnEvent(std::function<void()> onEvent);
    // Starts the worker's and the listener's threads; throws std::system_error
    // when a thread cannot be made.
    void start();
    // Ends the listener and the worker and waits for their threads.
    void stop(Queued queued);

    // Queued for the engine; sent once it answers. Any thread.
    void pushRequest(const TaskRequest& request);
    // The status poll runs again within a tick. Any thread.
    void wake();
    // Whether links can reach the engine now. Any thread.
    void setOnline(bool online);
    bool online() const;
    // This computer's engine was started again on another port: the client
    // and the event channel follow at once. Any thread.
    void movePort(int port);
    // Whether the event channel is open now. Any thread.
    bool eventsConnected() const;
    // The event channel tries again at once, at `url`. Any thread.
    void reconnectEvents(const std::string& url);

    RpcClient& rpc() { return m_rpc; }
    const RpcClient& rpc() const { return m_rpc; }
    NamedEnginePrompt& prompt() { return m_prompt; }
    // Set up before start(); null after stop().
    Worker* worker() { return m_worker.get(); }

private:
    RpcClient m_rpc;
    NotificationQueue m_events;
    NamedEnginePrompt m_prompt;
    std::unique_ptr<NotificationListener> m_listener;
    std::unique_ptr<Worker> m_worker;
    std::function<void()> m_onEvent;
};

}  // namespace vexel
