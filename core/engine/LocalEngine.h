// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

#include "core/engine/EngineConfig.h"
#include "core/engine/EngineOptionsWriter.h"
#include "core/engine/EngineSession.h"
#include "core/engine/EngineSupervisor.h"

namespace vexel {

class UserPrompt;

// This computer's engine: a session of its own plus the process the program
// starts and watches. Before each start it picks the RPC port (an engine left
// from an earlier run is stopped, a port held by anything else makes the
// engine move to a free one) and prepares the configuration file; links go
// only to the process it started.
class LocalEngine {
public:
    struct Paths {
        // aria2c, found beside the program or on PATH.
        std::string program;
        // The log the engine's console output goes to.
        std::string consoleLog;
    };
    // Called with each change of whether the engine answers as ours.
    // Thread: the supervisor's thread; it must only pass the state on.
    using OnlineHandler = std::function<void(bool)>;

    LocalEngine(UserPrompt& prompt, EngineConfigInput config, Paths paths);
    ~LocalEngine();
    LocalEngine(const LocalEngine&) = delete;
    LocalEngine& operator=(const LocalEngine&) = delete;

    // Prepares the configuration file and points the session at the engine;
    // the download folder the file settled on is downloadDir() then.
    void prepare();
    // Set before start().
    void setOnlineHandler(OnlineHandler handler);
    // Starts the session's threads and the watched engine; false when the
    // engine could not be started.
    bool start();
    // Writes the engine's changed options back, sends what is queued, saves
    // the engine's session, asks the engine to end and ends it within a limit.
    void shutdown();

    EngineSession& session() { return m_session; }
    // Its overrides are set before start().
    EngineOptionsWriter& optionsWriter() { return m_optionsWriter; }
    const std::string& secret() const { return m_secret; }
    const std::string& downloadDir() const { return m_config.downloadDir; }
    const std::string& confPath() const { return m_config.confPath; }

private:
    // The watched engine's hooks. Thread: the supervisor's thread.
    void beforeStart();
    void onStarted(pid_t pid);
    void onExited(const EngineSupervisor::Ending& ending);
    void onGaveUp(const std::string& lastLines);
    std::uint16_t chooseRpcPort();
    void tellOnline(bool online);

    UserPrompt& m_prompt;
    // What every start prepares the file from; read by the supervisor's
    // thread only once it runs.
    EngineConfigInput m_config;
    const Paths m_paths;
    std::string m_secret;
    EngineSession m_session;
    // Writes what changed of the engine's options back into its file, at the
    // session's ticks.
    EngineOptionsWriter m_optionsWriter;
    OnlineHandler m_onOnline;
    // Supervisor thread only: the user heard of a moved port this run.
    bool m_portMoveTold = false;
    // Stopped before the session it reports to goes.
    std::unique_ptr<EngineSupervisor> m_supervisor;
};

}  // namespace vexel
