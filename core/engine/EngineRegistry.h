// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/downloads/DownloadRequest.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/status/RemoteEngineStatus.h"

namespace vexel {

class EngineSession;
class RemoteEngine;
class UserPrompt;

// The engines the user keeps, side by side: this computer's session and one
// RemoteEngine for each engine of another machine, and which of them is
// current, so links go there. Its functions are called on one thread (the
// user-interface thread); the status handler is called on the engines' watch
// threads.
class EngineRegistry {
public:
    // An engine of another machine, as the user keeps it.
    struct Remote {
        std::string id;
        std::string name;
        EngineEndpoint endpoint;
        std::string secret;
    };
    // Thread: an engine's watch thread; it must only pass the status on.
    using StatusHandler = std::function<void(const std::string& id, const RemoteEngineStatus&)>;

    explicit EngineRegistry(UserPrompt& prompt);
    ~EngineRegistry();
    EngineRegistry(const EngineRegistry&) = delete;
    EngineRegistry& operator=(const EngineRegistry&) = delete;

    // Where links go while no engine of another machine is current. Set
    // before the first request; null drops them.
    void setLocal(EngineSession* local);
    // Set before load().
    void setStatusHandler(StatusHandler handler);
    // `made` is called with each engine's session as it is made, before its
    // threads start; `stopped` once every engine made before has stopped.
    // User-interface thread; set before load().
    void setSessionHooks(std::function<void(EngineSession&)> made, std::function<void()> stopped);
    // Stops the engines of other machines running from before, then starts
    // one for each of `remotes`.
    void load(const std::vector<Remote>& remotes);
    // Stops every engine of another machine; links queued for them are dropped.
    void stop();
    // The engine with `id` becomes current; any other id means this
    // computer's.
    void setCurrent(const std::string& id);

    // Queued for the current engine; a file choice always goes to this
    // computer's, whose download waits for it. True when it went to an engine
    // of another machine.
    bool pushRequest(const DownloadRequest& request);
    // Queued for this computer's engine, whichever engine is current.
    void pushToLocal(const DownloadRequest& request);
    bool remoteIsCurrent() const;
    // Whether the current engine takes links now.
    bool currentOnline() const;
    // The current engine's name when it is one of another machine, else empty.
    std::string currentRemoteName() const;
    std::size_t remoteCount() const { return m_remotes.size(); }

private:
    struct Entry {
        Remote remote;
        std::unique_ptr<RemoteEngine> engine;
    };
    const Entry* current() const;

    UserPrompt& m_prompt;
    EngineSession* m_local = nullptr;
    StatusHandler m_statusHandler;
    std::function<void(EngineSession&)> m_sessionMade;
    std::function<void()> m_sessionsStopped;
    std::vector<Entry> m_remotes;
    std::string m_currentId;
};

}  // namespace vexel
