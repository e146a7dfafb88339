// SPDX-License-Identifier: MIT
#include "core/engine/EngineSession.h"
#include <utility>

#include "core/downloads/Worker.h"
#include "core/rpc/NotificationListener.h"

namespace vexel {

EngineSession::EngineSession(UserPrompt& prompt, std::string name, NamedEnginePrompt::Files files,
                             std::string confPath, bool developerMode)
    : m_prompt(prompt, std::move(name), files),
      m_worker(
          std::make_unique<Worker>(m_rpc, m_prompt, m_events, std::move(confPath), developerMode)) {
    // Links handed over before the engine answers as the one meant wait.
    m_worker->setEngineOnline(false);
    m_events.setOnEvent([this] {
        m_worker->wake();
        if (m_onEvent) {
            m_onEvent();
        }
    });
}

EngineSession::~EngineSession() {
    stop(Queued::Drop);
}

void EngineSession::connectTo(const std::string& secret, const EngineEndpoint& endpoint) {
    m_rpc.initial(secret, endpoint);
    m_listener = std::make_unique<NotificationListener>(m_events, endpoint);
}

void EngineSession::setOnEvent(std::function<void()> onEvent) {
    m_onEvent = std::move(onEvent);
}

void EngineSession::start() {
    m_worker->start();
    m_listener->start();
}

void EngineSession::stop(Queued queued) {
    if (!m_worker) {
        return;
    }
    if (queued == Queued::Drop) {
        // Nobody hears of events any more, and the worker's exit does not
        // wait for an engine that is away.
        if (m_listener) {
            m_listener->stop();
        }
        m_worker->setEngineOnline(false);
    }
    // The requests queued before run first; the wait has no limit.
    m_worker->pushRequest(TaskRequest(TaskKind::Exit));
    m_worker->join();
    m_worker.reset();
    // Stopped last here so it does not log the engine closing the connection
    // after the last line.
    if (m_listener) {
        m_listener->stop();
    }
}

void EngineSession::pushRequest(const TaskRequest& request) {
    if (m_worker) {
        m_worker->pushRequest(request);
    }
}

void EngineSession::wake() {
    if (m_worker) {
        m_worker->wake();
    }
}

void EngineSession::setOnline(bool online) {
    if (m_worker) {
        m_worker->setEngineOnline(online);
    }
}

bool EngineSession::online() const {
    return m_worker && m_worker->engineOnline();
}

void EngineSession::movePort(int port) {
    if (port == m_rpc.port()) {
        return;
    }
    m_rpc.setPort(port);
    EngineEndpoint moved;
    moved.port = port;
    m_listener->reconnect(moved.eventsUrl());
}

bool EngineSession::eventsConnected() const {
    return m_listener && m_listener->connected();
}

void EngineSession::reconnectEvents(const std::string& url) {
    if (m_listener) {
        m_listener->reconnect(url);
    }
}

}  // namespace vexel
