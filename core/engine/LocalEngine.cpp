// SPDX-License-Identifier: MIT
#include "core/engine/LocalEngine.h"
#include <utility>

#include <unistd.h>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/downloads/Ticker.h"
#include "core/engine/EnginePortCheck.h"
#include "platform/UserPrompt.h"
#include "platform/linux/ListeningProcess.h"

namespace vexel {

namespace {

// Notices about the engine itself stay a while: they say why links wait.
constexpr int kEngineNoticeMs = 15000;
// How long an engine of an earlier run may take to end.
constexpr auto kEngineEndLimit = std::chrono::seconds(5);
// How long this run's engine may take to end at exit before it is killed. On
// SIGTERM it ends at its next tick, about a second; a request to shut down
// alone takes it four.
constexpr auto kExitLimit = std::chrono::milliseconds(1200);

}  // namespace

LocalEngine::LocalEngine(UserPrompt& prompt, EngineConfigInput config, Paths paths)
    : m_prompt(prompt),
      m_config(std::move(config)),
      m_paths(std::move(paths)),
      m_session(prompt, translate("engine_this_computer"), NamedEnginePrompt::Files::Here),
      m_optionsWriter(m_session.rpc(), m_config.confPath, m_config.developerMode) {
    // Named once engines of other machines are kept beside this one.
    m_session.prompt().setNamed(false);
    // Thread: the job runs on the session's request runner.
    m_session.ticker().addJob([this] {
        m_optionsWriter.writeIfChanged(Ticker::Clock::now());
        return false;
    });
}

LocalEngine::~LocalEngine() {
    if (m_supervisor) {
        m_supervisor->stop(kExitLimit);
    }
}

void LocalEngine::prepare() {
    EngineConfigInput config = m_config;
    config.rpcPort = RpcClient::kDefaultPort;
    m_secret = EngineConfig::prepare(config);
    m_config.downloadDir = config.downloadDir;
    EngineEndpoint endpoint;
    endpoint.port = RpcClient::kDefaultPort;
    m_session.connectTo(m_secret, endpoint);
}

void LocalEngine::setOnlineHandler(OnlineHandler handler) {
    m_onOnline = std::move(handler);
}

bool LocalEngine::start() {
    m_session.start();
    EngineSupervisor::Hooks hooks;
    hooks.beforeStart = [this] { beforeStart(); };
    hooks.listening = [this](pid_t) {
        return m_session.rpc().waitForEngine(std::chrono::milliseconds(0));
    };
    hooks.started = [this](pid_t pid) { onStarted(pid); };
    hooks.exited = [this](const EngineSupervisor::Ending& ending) { onExited(ending); };
    hooks.gaveUp = [this](const std::string& lines) { onGaveUp(lines); };
    m_supervisor = std::make_unique<EngineSupervisor>(m_paths.program, m_config.confPath,
                                                      m_paths.consoleLog, std::move(hooks));
    return m_supervisor->start() == 0;
}

void LocalEngine::shutdown() {
    const bool online = m_session.online();
    if (online) {
        m_optionsWriter.save();
    }
    m_session.stop(EngineSession::Queued::Send);
    if (!m_supervisor) {
        return;
    }
    m_supervisor->expectExit();
    if (online) {
        // Saved here, as an engine killed after the limit saves nothing.
        m_session.rpc().saveSession();
    }
    m_session.rpc().shutdownEngine();
    m_supervisor->stop(kExitLimit);
}

void LocalEngine::beforeStart() {
    const std::uint16_t port = chooseRpcPort();
    EngineConfigInput config = m_config;
    config.rpcPort = port;
    EngineConfig::prepare(config);
    m_session.movePort(port);
}

std::uint16_t LocalEngine::chooseRpcPort() {
    const auto current = static_cast<std::uint16_t>(m_session.rpc().port());
    EnginePortCheck check = checkEnginePort(current, m_config.confPath, ::getuid());
    if (check.holder == EnginePortCheck::Holder::OurStray) {
        logLine("aria2 info(startEngine): an engine of an earlier run holds port " +
                std::to_string(current) + " (pid " + std::to_string(check.pid) + "); stopping it");
        // It saves its session as it ends, so its downloads come back.
        stopProcess(check.pid, kEngineEndLimit);
        check = checkEnginePort(current, m_config.confPath, ::getuid());
    }
    if (check.holder == EnginePortCheck::Holder::Free) {
        return current;
    }
    const std::optional<std::uint16_t> port = freeLoopbackPort(current);
    if (!port) {
        logLine("aria2 error(startEngine): no free port for the engine");
        return current;
    }
    logLine("aria2 warning(startEngine): port " + std::to_string(current) +
            " is held by another program; the engine uses port " + std::to_string(*port));
    if (!std::exchange(m_portMoveTold, true)) {
        m_prompt.notify(translate("engine_port_taken") + " " + std::to_string(*port) + ".",
                        kEngineNoticeMs);
    }
    return *port;
}

void LocalEngine::onStarted(pid_t pid) {
    const int port = m_session.rpc().port();
    // A foreign aria2 without a secret would accept any token: links go only
    // to the process that was started here.
    if (!isOurEngine(static_cast<std::uint16_t>(port), pid)) {
        logLine("aria2 error(watch): port " + std::to_string(port) +
                " is answered by another process, not the engine started (pid " +
                std::to_string(pid) + "); nothing is sent to it");
        return;
    }
    logLine("aria2 info(watch): the engine (pid " + std::to_string(pid) + ") answers on port " +
            std::to_string(port));
    EngineEndpoint endpoint;
    endpoint.port = port;
    m_session.reconnectEvents(endpoint.eventsUrl());
    tellOnline(true);
}

void LocalEngine::onExited(const EngineSupervisor::Ending& ending) {
    tellOnline(false);
    if (!ending.restarting) {
        return;
    }
    if (ending.silent) {
        m_prompt.notify(translate("engine_silent") + "\n" + ending.lastLines, kEngineNoticeMs);
        return;
    }
    m_prompt.notify(translate("engine_stopped") + "\n(" + ending.how + ")", kEngineNoticeMs);
}

void LocalEngine::onGaveUp(const std::string& lastLines) {
    m_prompt.notify(translate("engine_gave_up") + "\n" + lastLines, kEngineNoticeMs);
}

void LocalEngine::tellOnline(bool online) {
    // Links flow only once the window shows the engine, and stop before it
    // shows it gone.
    if (!online) {
        m_session.setOnline(false);
    }
    if (m_onOnline) {
        m_onOnline(online);
    }
    if (online) {
        m_session.setOnline(true);
    }
}

}  // namespace vexel
