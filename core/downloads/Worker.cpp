// SPDX-License-Identifier: MIT
#include "core/downloads/Worker.h"
#include <algorithm>
#include <utility>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/downloads/DownloadPath.h"
#include "core/downloads/LinkSubmission.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBalloonTimeoutMs = 3000;

// The value as the engine reported it: strings without JSON escaping, and no
// quotation marks, which the file format cannot carry.
std::string confValueText(const nlohmann::json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::erase(text, '"');
    return text;
}

}  // namespace

Worker::Worker(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications,
               std::string confPath, bool developerMode)
    : Worker(rpc, prompt, notifications, std::move(confPath), developerMode, Timing{}) {}

Worker::Worker(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications,
               std::string confPath, bool developerMode, Timing timing)
    : m_rpc(rpc),
      m_prompt(prompt),
      m_notifications(notifications),
      m_confPath(std::move(confPath)),
      m_developerMode(developerMode),
      m_timing(timing) {}

Worker::~Worker() {
    if (m_workerThread.joinable()) {
        pushRequest({TaskKind::Exit, {}});
        join();
    }
}

void Worker::setStatusPoll(std::function<void()> poll) {
    m_statusPoll = std::move(poll);
}

void Worker::start() {
    if (m_workerThread.joinable()) {
        return;
    }
    m_workerThread = std::thread([this] { workerLoop(); });
}

void Worker::pushRequest(const TaskRequest& request) {
    {
        const std::lock_guard guard(m_queueLock);
        m_requestQueue.push_back(request);
    }
    m_queueChanged.notify_one();
}

void Worker::join() {
    if (m_workerThread.joinable()) {
        m_workerThread.join();
    }
}

std::optional<TaskRequest> Worker::takeRequest(Clock::time_point deadline, bool& exit) {
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait_until(lock, deadline, [this] { return !m_requestQueue.empty(); });
    if (m_requestQueue.empty()) {
        return std::nullopt;
    }
    if (m_requestQueue.front().kind == TaskKind::Exit) {
        exit = true;
        return std::nullopt;
    }
    TaskRequest request = std::move(m_requestQueue.front());
    m_requestQueue.pop_front();
    return request;
}

// Thread: the worker thread.
void Worker::workerLoop() {
    const Clock::time_point start = Clock::now();
    m_lastStatusTick = start;
    m_lastOptionTick = start;
    m_lastOptions = m_rpc.getGlobalOption();
    while (true) {
        const Clock::time_point deadline = std::min(m_lastStatusTick + m_timing.statusInterval,
                                                    m_lastOptionTick + m_timing.optionInterval);
        bool exit = false;
        const std::optional<TaskRequest> request = takeRequest(deadline, exit);
        if (exit) {
            return;
        }
        if (request) {
            executeRequest(request->kind, request->target);
        }
        const Clock::time_point now = Clock::now();
        if (now - m_lastStatusTick >= m_timing.statusInterval) {
            if (m_statusPoll) {
                m_statusPoll();
            }
            showNextNotification();
            m_lastStatusTick = now;
        }
        if (now - m_lastOptionTick >= m_timing.optionInterval) {
            m_lastOptionTick = now;
            nlohmann::json options = m_rpc.getGlobalOption();
            // Null (no answer) never replaces what was seen, so the first answer
            // after an engine that was not up counts as a change.
            if (!options.is_null() && options != m_lastOptions) {
                m_lastOptions = std::move(options);
                writeEngineOptions(m_lastOptions);
            }
        }
    }
}

void Worker::executeRequest(TaskKind kind, const std::string& target) {
    if (kind == TaskKind::Add) {
        submitLink(m_rpc, m_prompt, target);
    }
}

void Worker::showNextNotification() {
    const std::optional<EngineNotification> next = m_notifications.takeNextWithBalloon();
    if (!next) {
        return;
    }
    DownloadNotice notice;
    notice.text = translate(*balloonTextKey(next->event));
    notice.timeoutMs = kBalloonTimeoutMs;
    if (next->event == EngineEvent::DownloadError) {
        notice.kind = NoticeKind::Failed;
    } else {
        notice.kind = NoticeKind::Finished;
        // The event names only the gid; the folder action needs the path.
        notice.path = downloadPath(m_rpc.tellStatus(next->gid, downloadPathKeys()));
    }
    m_prompt.downloadNotice(notice);
}

bool Worker::saveEngineOptions() {
    const nlohmann::json options = m_rpc.getGlobalOption();
    if (options.is_null()) {
        return false;
    }
    return writeEngineOptions(options);
}

bool Worker::writeEngineOptions(const nlohmann::json& options) {
    if (!options.is_object()) {
        return false;
    }
    const std::lock_guard guard(m_confLock);
    ConfStore store(m_developerMode);
    store.load(m_confPath);
    for (const auto& [name, value] : options.items()) {
        if (!store.set(name, confValueText(value))) {
            logLine("aria2 warning(saveEngineOptions): option left out: " + name);
        }
    }
    return store.save(m_confPath) == 1;
}

}  // namespace vexel
