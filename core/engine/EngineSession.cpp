// SPDX-License-Identifier: MIT
#include "core/engine/EngineSession.h"
#include <utility>

#include "core/downloads/DownloadEvents.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/rpc/NotificationListener.h"

namespace vexel {

EngineSession::EngineSession(UserPrompt& prompt, std::string name, NamedEnginePrompt::Files files)
    : m_prompt(prompt, std::move(name), files),
      m_downloadEvents(std::make_unique<DownloadEvents>(m_rpc, m_prompt, m_events)),
      m_ticker(std::make_unique<Ticker>()),
      m_runner(std::make_unique<RequestRunner>(m_rpc, m_prompt)) {
    // Thread: the job runs on the runner's thread.
    m_ticker->addJob([this] { return m_downloadEvents->showNext(); });
    m_runner->setTicker(m_ticker.get());
    // Links handed over before the engine answers as the one meant wait.
    m_runner->setEngineOnline(false);
    m_events.setOnEvent([this] {
        m_runner->wake();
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
    m_runner->start();
    m_listener->start();
}

void EngineSession::stop(Queued queued) {
    if (!m_runner) {
        return;
    }
    if (queued == Queued::Drop) {
        // Nobody hears of events any more, and the runner's exit does not
        // wait for an engine that is away.
        if (m_listener) {
            m_listener->stop();
        }
        m_runner->setEngineOnline(false);
    }
    // The requests queued before run first; the wait has no limit.
    m_runner->pushRequest(Exit{});
    m_runner->join();
    m_runner.reset();
    // Stopped last here so it does not log the engine closing the connection
    // after the last line.
    if (m_listener) {
        m_listener->stop();
    }
}

void EngineSession::pushRequest(const DownloadRequest& request) {
    if (m_runner) {
        m_runner->pushRequest(request);
    }
}

void EngineSession::wake() {
    if (m_runner) {
        m_runner->wake();
    }
}

void EngineSession::setOnline(bool online) {
    if (m_runner) {
        m_runner->setEngineOnline(online);
    }
}

bool EngineSession::online() const {
    return m_runner && m_runner->engineOnline();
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
