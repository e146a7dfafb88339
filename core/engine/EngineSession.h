// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/downloads/DownloadRequest.h"
#include "core/engine/NamedEnginePrompt.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

class DownloadEvents;
class NotificationListener;
class RequestRunner;
class Ticker;
class UserPrompt;

// What the program needs of one engine, on this computer or another: the RPC
// client, the event channel and its queue, the request runner that sends the
// requests, the ticker that paces the status poll and the events' notices,
// and the prompt whose notices name the engine. The local engine adds its
// process watch, a remote one its state watch; both drive the engine through
// this.
class EngineSession {
public:
    // What becomes of requests still queued when the session stops.
    enum class Queued {
        // Sent first: the engine is ours and ends after them.
        Send,
        // Dropped: the engine may be away for good.
        Drop,
    };

    EngineSession(UserPrompt& prompt, std::string name, NamedEnginePrompt::Files files);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Points the client and the event channel at the engine. Before start().
    void connectTo(const std::string& secret, const EngineEndpoint& endpoint);
    // Each engine event also calls `onEvent` (on the listener's thread) after
    // waking the ticker. Before start().
    void setOnEvent(std::function<void()> onEvent);
    // Starts the runner's and the listener's threads; throws std::system_error
    // when a thread cannot be made.
    void start();
    // Ends the listener and the runner and waits for their threads.
    void stop(Queued queued);

    // Queued for the engine; sent once it answers. Any thread.
    void pushRequest(const DownloadRequest& request);
    // The ticks run again within one. Any thread.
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
    // Its poll and jobs are set before start().
    Ticker& ticker() { return *m_ticker; }
    // Where finished and failed downloads are kept is set before start().
    DownloadEvents& downloadEvents() { return *m_downloadEvents; }
    // Null after stop().
    RequestRunner* runner() { return m_runner.get(); }

private:
    RpcClient m_rpc;
    NotificationQueue m_events;
    NamedEnginePrompt m_prompt;
    std::unique_ptr<NotificationListener> m_listener;
    std::unique_ptr<DownloadEvents> m_downloadEvents;
    // Its ticks run on the runner's thread.
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<RequestRunner> m_runner;
    std::function<void()> m_onEvent;
};

}  // namespace vexel
