// SPDX-License-Identifier: MIT
#include "core/engine/RemoteEngine.h"
#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/Logger.h"
#include "core/downloads/Ticker.h"
#include "core/engine/ReconnectBackOff.h"
#include "core/status/StatusPoll.h"

namespace vexel {

namespace {

// The engine sends its figures as decimal text.
std::int64_t readSpeed(const nlohmann::json& stats, const char* member) {
    const auto found = stats.find(member);
    // A missing member, or one that is not text, reads as 0, and so does text that does not begin
    // with a number. One odd figure thus leaves the rest of the look usable.
    if (found == stats.end() || !found->is_string()) {
        return 0;
    }
    return std::strtoll(found->get_ref<const std::string&>().c_str(), nullptr, 10);
}

// probe() asks this only when getGlobalStat gave no object, which is why Answered stands for a
// failure here.
EngineState stateOfFailure(TransportOutcome outcome) {
    switch (outcome) {
        // It answered, with an error: the only one getGlobalStat gives is
        // the refused secret.
        case TransportOutcome::Answered:
            return EngineState::WrongSecret;
        case TransportOutcome::CertificateChanged:
            return EngineState::CertificateChanged;
        case TransportOutcome::CertificateUnknown:
            return EngineState::CertificateUnknown;
        case TransportOutcome::HandshakeFailed:
            return EngineState::HandshakeFailed;
        default:
            return EngineState::Offline;
    }
}

}  // namespace

RemoteEngine::RemoteEngine(std::string name, const EngineEndpoint& endpoint,
                           const std::string& secret, UserPrompt& prompt)
    : RemoteEngine(std::move(name), endpoint, secret, prompt, Timing{}) {}

RemoteEngine::RemoteEngine(std::string name, const EngineEndpoint& endpoint,
                           const std::string& secret, UserPrompt& prompt,
                           Timing timing)
    : m_name(std::move(name)),
      m_timing(timing),
      m_eventsUrl(endpoint.eventsUrl()),
      m_session(prompt, m_name, NamedEnginePrompt::Files::Elsewhere) {
    m_session.connectTo(secret, endpoint);
    m_session.ticker().setStatusPoll([this] { return status().active > 0; });
    m_session.setOnEvent([this] { wake(); });
}

RemoteEngine::~RemoteEngine() {
    // The session's callbacks and the watch thread use m_lock, which is declared after m_session
    // and so destroyed before it. The threads have to end before the members go.
    stop();
}

void RemoteEngine::setStatusHandler(StatusHandler handler) {
    m_statusHandler = std::move(handler);
}

bool RemoteEngine::start() {
    try {
        m_session.start();
        // The session is started first, because the watch thread sends its first request through
        // it at once.
        m_watchThread = std::thread([this] { watchLoop(); });
        return true;
    } catch (const std::system_error& error) {
        // Out of threads: this engine goes without, the program goes on.
        logLine("Remote engine " + m_name + ": not started: " + error.what());
    }
    // The session may already be running when the watch thread fails to start, so it is taken down
    // before NotStarted is reported.
    stop();
    RemoteEngineStatus failed;
    failed.state = EngineState::NotStarted;
    {
        const std::lock_guard guard(m_lock);
        m_status = failed;
    }
    if (m_statusHandler) {
        m_statusHandler(failed);
    }
    return false;
}

void RemoteEngine::stop() {
    {
        const std::lock_guard guard(m_lock);
        // Set under the lock, so the watch thread cannot test the flag, miss the notice and then
        // sleep out its whole pause.
        m_stopping = true;
    }
    m_wakeUp.notify_all();
    if (m_watchThread.joinable()) {
        m_watchThread.join();
    }
    // Links that never reached the engine stay unsent.
    m_session.stop(EngineSession::Queued::Drop);
}

void RemoteEngine::pushRequest(const DownloadRequest& request) {
    if (m_session.runner() == nullptr) {
        logLine("Remote engine " + m_name + " is not running: a request was dropped");
        return;
    }
    m_session.pushRequest(request);
}

void RemoteEngine::wake() {
    {
        const std::lock_guard guard(m_lock);
        m_wakeRequested = true;
    }
    m_wakeUp.notify_all();
}

RemoteEngineStatus RemoteEngine::status() const {
    const std::lock_guard guard(m_lock);
    return m_status;
}

void RemoteEngine::watchLoop() {
    ReconnectBackOff backOff(m_timing.firstRetry, m_timing.longestRetry);
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        // Cleared before the probe and not after it: an event that comes while the probe runs sets
        // it again, and the wait below then ends at once with a new look.
        m_wakeRequested = false;
        // probe() waits for the network and take() locks m_lock itself, so neither may run while
        // it is held.
        lock.unlock();
        const RemoteEngineStatus seen = probe();
        // take() marks the session online, so the wait for the event channel has to come before
        // it.
        if (seen.state == EngineState::Online && !m_session.eventsConnected()) {
            awaitEvents();
        }
        std::chrono::milliseconds pause = take(seen);
        if (seen.state == EngineState::Online) {
            backOff.reset();
        } else {
            pause = backOff.next();
        }
        lock.lock();
        m_wakeUp.wait_for(lock, pause, [this] { return m_stopping || m_wakeRequested; });
    }
}

void RemoteEngine::awaitEvents() {
    // The channel's own retries may be seconds apart by now, and a link sent
    // before it is open could finish with no one told.
    m_session.reconnectEvents(m_eventsUrl);
    constexpr std::chrono::milliseconds kStep{50};
    std::unique_lock lock(m_lock);
    // With the default timing this is at most 60 steps of 50 ms. When they run out, the watch goes
    // on without the channel.
    for (auto waited = std::chrono::milliseconds::zero();
         waited < m_timing.eventsWait && !m_session.eventsConnected(); waited += kStep) {
        // Stopping alone cuts the wait short. A wake() leaves m_wakeRequested set, and the watch
        // loop acts on it after this look.
        if (m_wakeUp.wait_for(lock, kStep, [this] { return m_stopping; })) {
            return;
        }
    }
}

RemoteEngineStatus RemoteEngine::probe() {
    RemoteEngineStatus seen;
    const nlohmann::json stats = m_session.rpc().getGlobalStat();
    if (!stats.is_object()) {
        const RpcClient::CertificateCheck transport = m_session.rpc().lastTransport();
        seen.state = stateOfFailure(transport.outcome);
        if (seen.state == EngineState::CertificateChanged ||
            seen.state == EngineState::CertificateUnknown) {
            seen.fingerprint = transport.fingerprint;
        }
        return seen;
    }
    seen.state = EngineState::Online;
    seen.downloadSpeed = readSpeed(stats, "downloadSpeed");
    seen.uploadSpeed = readSpeed(stats, "uploadSpeed");
    // Waiting downloads count as work too: none running and 3 waiting gives 3, which keeps the
    // busy interval.
    seen.active =
        StatusPoll::readCount(stats, "numActive") + StatusPoll::readCount(stats, "numWaiting");
    return seen;
}

std::chrono::milliseconds RemoteEngine::take(const RemoteEngineStatus& seen) {
    RemoteEngineStatus before;
    {
        const std::lock_guard guard(m_lock);
        // Old and new status change places in one locked step. What follows compares local copies
        // without the lock, so a handler may call status() without a deadlock.
        before = std::exchange(m_status, seen);
    }
    if (seen.state != before.state) {
        logLine("Remote engine " + m_name + ": " + engineStateKey(seen.state));
        m_session.setOnline(seen.state == EngineState::Online);
    }
    // Only the step from no work to some wakes the session: 0 then 2 does, 2 then 5 does not.
    if (seen.active > 0 && before.active == 0) {
        m_session.wake();
    }
    if (seen != before && m_statusHandler) {
        m_statusHandler(seen);
    }
    return seen.active > 0 ? m_timing.busyInterval : m_timing.idleInterval;
}

}  // namespace vexel
