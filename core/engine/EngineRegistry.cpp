// SPDX-License-Identifier: MIT
#include "core/engine/EngineRegistry.h"
#include <algorithm>
#include <utility>
#include <variant>

#include "core/engine/EngineSession.h"
#include "core/engine/RemoteEngine.h"

namespace vexel {

// Sends download requests to the remote engine in m_remotes whose id equals m_currentId, or to the
// local session when none matches. The choice is not cached: current() searches again on each
// call, so load(), stop() and setCurrent() take effect with the next request. The handler and
// hooks have to be in place before load(), which wires them to the engines and starts those only
// after the whole list is built.
EngineRegistry::EngineRegistry(UserPrompt& prompt) : m_prompt(prompt) {}

EngineRegistry::~EngineRegistry() {
    stop();
}

void EngineRegistry::setLocal(EngineSession* local) {
    m_local = local;
}

void EngineRegistry::setStatusHandler(StatusHandler handler) {
    m_statusHandler = std::move(handler);
}

void EngineRegistry::load(const std::vector<Remote>& remotes) {
    stop();
    for (const Remote& remote : remotes) {
        Entry entry{remote, std::make_unique<RemoteEngine>(remote.name, remote.endpoint,
                                                           remote.secret, m_prompt)};
        // The id is copied into the lambda because `remote` belongs to the caller's list and the
        // entry itself moves into m_remotes. m_statusHandler is read here without a lock on a
        // watch thread, so it must not be replaced while engines run.
        entry.engine->setStatusHandler([this, id = remote.id](const RemoteEngineStatus& status) {
            if (m_statusHandler) {
                m_statusHandler(id, status);
            }
        });
        if (m_sessionMade) {
            m_sessionMade(entry.engine->session());
        }
        m_remotes.push_back(std::move(entry));
    }
    for (Entry& entry : m_remotes) {
        entry.engine->start();
    }
}

void EngineRegistry::setSessionHooks(std::function<void(EngineSession&)> made,
                                     std::function<void()> stopped) {
    m_sessionMade = std::move(made);
    m_sessionsStopped = std::move(stopped);
}

void EngineRegistry::stop() {
    // With no engine loaded the stopped hook is not called, so the destructor after an explicit
    // stop() does not fire it again.
    if (m_remotes.empty()) {
        return;
    }
    for (Entry& entry : m_remotes) {
        entry.engine->stop();
    }
    m_remotes.clear();
    if (m_sessionsStopped) {
        m_sessionsStopped();
    }
}

void EngineRegistry::setCurrent(const std::string& id) {
    m_currentId = id;
}

bool EngineRegistry::pushRequest(const DownloadRequest& request) {
    const Entry* remote = current();
    if (remote != nullptr && !std::holds_alternative<ChooseFiles>(request)) {
        remote->engine->pushRequest(request);
        return true;
    }
    pushToLocal(request);
    return false;
}

void EngineRegistry::pushToLocal(const DownloadRequest& request) {
    if (m_local != nullptr) {
        m_local->pushRequest(request);
    }
}

bool EngineRegistry::remoteIsCurrent() const {
    return current() != nullptr;
}

bool EngineRegistry::currentOnline() const {
    if (const Entry* remote = current()) {
        return remote->engine->status().state == EngineState::Online;
    }
    return m_local != nullptr && m_local->online();
}

std::string EngineRegistry::currentRemoteName() const {
    const Entry* remote = current();
    return remote != nullptr ? remote->remote.name : std::string();
}

const EngineRegistry::Entry* EngineRegistry::current() const {
    // The first match wins if ids repeat. The returned pointer leads into m_remotes, so it holds
    // only until the next load() or stop().
    const auto found = std::find_if(m_remotes.begin(), m_remotes.end(), [&](const Entry& entry) {
        return entry.remote.id == m_currentId;
    });
    return found != m_remotes.end() ? &*found : nullptr;
}

}  // namespace vexel
