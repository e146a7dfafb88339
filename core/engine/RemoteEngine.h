// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/downloads/DownloadRequest.h"
#include "core/engine/EngineSession.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/status/RemoteEngineStatus.h"

namespace vexel {

class UserPrompt;

// An aria2 engine on another machine that the program drives but did not
// start: a session of its own (so links wait while it is away, and its notices
// name the engine), and a watch thread that keeps its state and speeds.
//
// The watch asks for the engine's statistics once a second while it has
// work, every idle interval while it has none, and after a growing pause while
// it does not answer as it should: an engine that is away or refuses the
// secret is asked once per back-off step.
class RemoteEngine {
public:
    struct Timing {
        std::chrono::milliseconds busyInterval{1000};
        std::chrono::milliseconds idleInterval{10000};
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds longestRetry{60000};
        // How long an engine that answers waits for its event channel before
        // it takes links anyway.
        std::chrono::milliseconds eventsWait{3000};
    };
    // Called on the watch thread each time the status changes; it must only
    // pass the status on.
    using StatusHandler = std::function<void(const RemoteEngineStatus&)>;

    RemoteEngine(std::string name, const EngineEndpoint& endpoint, const std::string& secret,
                 UserPrompt& prompt);
    RemoteEngine(std::string name, const EngineEndpoint& endpoint, const std::string& secret,
                 UserPrompt& prompt, Timing timing);
    ~RemoteEngine();
    RemoteEngine(const RemoteEngine&) = delete;
    RemoteEngine& operator=(const RemoteEngine&) = delete;

    // Set before start().
    void setStatusHandler(StatusHandler handler);
    // False when a thread could not be started: the engine is then
    // NotStarted, runs no thread and drops what it is sent.
    bool start();
    // Ends the watch and the session; what is still queued is dropped. Waits
    // for the threads.
    void stop();

    // Queued for the engine; sent once it answers. Any thread.
    void pushRequest(const DownloadRequest& request);
    // Asks the engine now instead of at the end of the pause. Any thread.
    void wake();

    const std::string& name() const { return m_name; }
    RemoteEngineStatus status() const;
    // Its ticker's jobs and its runner's queries are set before start().
    EngineSession& session() { return m_session; }
    // How many requests the engine was sent so far, the watch's included.
    long requestsSent() const { return m_session.rpc().requestsSent(); }

private:
    void watchLoop();
    // One look at the engine.
    RemoteEngineStatus probe();
    // Keeps the status, tells the worker and the handler; the pause until the
    // next look.
    std::chrono::milliseconds take(const RemoteEngineStatus& status);
    // Until the event channel is open, as far as the time allowed.
    void awaitEvents();

    const std::string m_name;
    const Timing m_timing;
    const std::string m_eventsUrl;
    EngineSession m_session;
    StatusHandler m_statusHandler;

    mutable std::mutex m_lock;
    std::condition_variable m_wakeUp;
    RemoteEngineStatus m_status;
    bool m_stopping = false;
    bool m_wakeRequested = false;
    std::thread m_watchThread;
};

}  // namespace vexel
