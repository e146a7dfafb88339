// SPDX-License-Identifier: MIT
#include "core/downloads/Worker.h"
#include <algorithm>
#include <utility>

#include "base/Logger.h"
#include "base/NameValueLines.h"
#include "base/Translator.h"
#include "core/downloads/BatchSubmission.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/DownloadPath.h"
#include "core/downloads/LinkClassification.h"
#include "core/downloads/LinkPassword.h"
#include "core/downloads/LinkSubmission.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNotificationTimeoutMs = 3000;
// As long as the hand-over's own notices.
constexpr int kHandOverNoticeMs = 5000;

// "Received and queued", in the words for what was handed over.
const char* handedOverNoticeKey(const std::string& target) {
    switch (classifyLink(target)) {
        case LinkKind::TorrentFile:
            return "get_bt_download_task";
        case LinkKind::MetalinkFile:
            return "get_metalink_download_task";
        default:
            return "get_link_download_task";
    }
}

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

void Worker::setStatusPoll(StatusPoll poll) {
    m_statusPoll = std::move(poll);
}

void Worker::setHistory(DownloadHistory* history) {
    m_history = history;
}

void Worker::setFileChoiceHandler(FileChoiceHandler handler) {
    m_fileChoiceHandler = std::move(handler);
}

void Worker::setChooseFiles(bool on) {
    m_chooseFiles = on;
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
        m_wakeRequested = true;
    }
    m_queueChanged.notify_one();
}

void Worker::join() {
    if (m_workerThread.joinable()) {
        m_workerThread.join();
    }
}

void Worker::wake() {
    {
        const std::lock_guard guard(m_queueLock);
        m_wakeRequested = true;
    }
    m_queueChanged.notify_one();
}

void Worker::setEngineOnline(bool online) {
    {
        const std::lock_guard guard(m_queueLock);
        m_online = online;
        m_retryAfter = {};
        m_wakeRequested = m_wakeRequested || online;
    }
    m_queueChanged.notify_one();
}

bool Worker::engineOnline() const {
    const std::lock_guard guard(m_queueLock);
    return m_online;
}

std::optional<TaskRequest> Worker::takeRequest(Clock::time_point deadline, bool& exit) {
    std::unique_lock lock(m_queueLock);
    while (true) {
        if (!m_requestQueue.empty() && m_requestQueue.front().kind == TaskKind::Exit) {
            exit = true;
            return std::nullopt;
        }
        // At exit every request before the Exit gets its one try.
        const bool exiting =
            std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                        [](const TaskRequest& request) { return request.kind == TaskKind::Exit; });
        const Clock::time_point now = Clock::now();
        if (!m_requestQueue.empty() && (exiting || (m_online && now >= m_retryAfter))) {
            TaskRequest request = std::move(m_requestQueue.front());
            m_requestQueue.pop_front();
            return request;
        }
        if (m_wakeRequested || now >= deadline) {
            return std::nullopt;
        }
        Clock::time_point until = deadline;
        if (!m_requestQueue.empty() && m_online) {
            until = std::min(until, m_retryAfter);
        }
        m_queueChanged.wait_until(lock, until);
    }
}

void Worker::putBack(TaskRequest request) {
    const std::lock_guard guard(m_queueLock);
    const bool exiting =
        std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                    [](const TaskRequest& queued) { return queued.kind == TaskKind::Exit; });
    if (exiting) {
        logLine(
            "aria2 error(worker): the engine does not answer; at exit this download is not "
            "added: " +
            (request.kind == TaskKind::AddBatch
                 ? std::to_string(request.targets.size()) + " links of a batch"
                 : withoutPassword(request.target)));
        return;
    }
    m_requestQueue.push_front(std::move(request));
    m_retryAfter = Clock::now() + m_timing.retryInterval;
}

// Thread: the worker thread.
void Worker::workerLoop() {
    const Clock::time_point start = Clock::now();
    m_lastStatusTick = start;
    m_lastOptionTick = start;
    while (true) {
        // Idle, or no engine to ask: nothing is due until a request or wake().
        const bool periodic = m_polling && engineOnline();
        const Clock::time_point deadline =
            periodic ? std::min(m_lastStatusTick + m_timing.statusInterval,
                                m_lastOptionTick + m_timing.optionInterval)
                     : Clock::time_point::max();
        bool exit = false;
        std::optional<TaskRequest> request = takeRequest(deadline, exit);
        if (exit) {
            return;
        }
        if (request && !executeRequest(*request)) {
            putBack(*request);
        }
        bool woken = false;
        bool queueEmpty = false;
        {
            const std::lock_guard guard(m_queueLock);
            woken = std::exchange(m_wakeRequested, false);
            queueEmpty = m_requestQueue.empty();
        }
        // Saved once a burst of additions is through, so a crash right after
        // adding loses nothing.
        if (queueEmpty && std::exchange(m_sessionChanged, false)) {
            m_rpc.saveSession();
        }
        const Clock::time_point now = Clock::now();
        if (woken && !m_polling) {
            m_polling = true;
            m_lastStatusTick = now - m_timing.statusInterval;
        }
        const bool online = engineOnline();
        // The options as the engine first reports them are what later answers
        // are compared with; an engine that did not answer then is asked again
        // at the next check, and that first answer counts as a change.
        if (online && !std::exchange(m_wasOnline, true)) {
            m_lastOptions = m_rpc.getGlobalOption();
        }
        if (online) {
            runPeriodicWork(now);
        }
    }
}

void Worker::runPeriodicWork(Clock::time_point now) {
    if (!m_polling) {
        return;
    }
    if (now - m_lastStatusTick >= m_timing.statusInterval) {
        const bool busy = m_statusPoll ? m_statusPoll() : true;
        showNextNotification();
        checkAwaitedMetadata();
        m_lastStatusTick = now;
        // Events still waiting keep the tick going until they are all shown.
        m_polling = busy || m_notifications.size() > 0 || !m_awaitedMetadata.empty();
    }
    // An engine without a configuration file here keeps its options itself.
    if (!m_confPath.empty() && now - m_lastOptionTick >= m_timing.optionInterval) {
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

bool Worker::executeRequest(TaskRequest& request) {
    if (request.kind == TaskKind::AddBatch) {
        return addBatch(request);
    }
    if (request.kind == TaskKind::ChooseFiles) {
        return applyFileChoice(request);
    }
    if (request.kind != TaskKind::Add) {
        return true;
    }
    const bool chooseFiles = m_chooseFiles;
    const Submission submission =
        submitLink(m_rpc, m_prompt, request.target, request.options, chooseFiles);
    switch (submission.outcome) {
        case Submission::Outcome::Added:
            m_sessionChanged = true;
            if (request.handedOver) {
                m_prompt.notify(translate(handedOverNoticeKey(request.target)), kHandOverNoticeMs);
            }
            if (chooseFiles) {
                awaitFileChoice(request.target, submission.gid);
            }
            return true;
        case Submission::Outcome::Unreachable:
            return false;
        case Submission::Outcome::Refused:
            tellRefused(submission.reason);
            return true;
        case Submission::Outcome::NotRecognised:
            return true;
    }
    return true;
}

void Worker::awaitFileChoice(const std::string& target, const std::string& gid) {
    const LinkKind kind = classifyLink(trimSpaces(target));
    if (kind == LinkKind::TorrentFile) {
        offerFiles(gid);
    } else if (kind == LinkKind::Magnet) {
        m_awaitedMetadata.push_back(gid);
    }
}

bool Worker::addBatch(TaskRequest& request) {
    const bool chooseFiles = m_chooseFiles;
    const BatchOutcome outcome =
        submitBatch(m_rpc, m_prompt, request.targets, request.options, chooseFiles);
    for (const auto& [target, gid] : outcome.added) {
        if (chooseFiles) {
            awaitFileChoice(target, gid);
        }
    }
    request.counts += outcome.counts;
    if (outcome.counts.added > 0) {
        m_sessionChanged = true;
    }
    if (outcome.unreachable) {
        // What was added stays counted; the rest waits for the engine.
        request.targets.erase(
            request.targets.begin(),
            request.targets.begin() + static_cast<std::ptrdiff_t>(outcome.handled));
        return false;
    }
    BatchCounts counts = request.counts;
    counts.links = 0;
    if (counts.refused > 0) {
        DownloadNotice notice;
        notice.kind = NoticeKind::Failed;
        notice.text = batchSummary(counts) + (outcome.reason.empty() ? "" : "\n" + outcome.reason);
        notice.timeoutMs = kHandOverNoticeMs;
        m_prompt.downloadNotice(notice);
    } else {
        m_prompt.notify(batchSummary(counts), kHandOverNoticeMs);
    }
    return true;
}

void Worker::offerFiles(const std::string& gid) {
    const nlohmann::json status = m_rpc.tellStatus(gid, {"status", "dir", "files"});
    // Started or removed in the meantime by the user: theirs now.
    if (!status.is_object() || status.value("status", std::string()) != "paused") {
        return;
    }
    const std::optional<FileChoice> choice = fileChoiceFromStatus(gid, status);
    if (choice && choice->files.size() > 1 && m_fileChoiceHandler) {
        m_fileChoiceHandler(*choice);
        return;
    }
    m_rpc.unpause(gid);
}

void Worker::checkAwaitedMetadata() {
    std::erase_if(m_awaitedMetadata, [this](const std::string& gid) {
        const nlohmann::json status = m_rpc.tellStatus(gid, {"status", "followedBy"});
        if (!status.is_object()) {
            // Kept while there is no engine to ask; an engine that does not
            // know the gid has dropped the download.
            return engineOnline();
        }
        const std::string state = status.value("status", std::string());
        const auto followedBy = status.find("followedBy");
        if (state == "complete" && followedBy != status.end() && followedBy->is_array() &&
            !followedBy->empty() && followedBy->front().is_string()) {
            offerFiles(followedBy->front().get<std::string>());
            return true;
        }
        return state == "error" || state == "removed" || state == "complete";
    });
}

bool Worker::applyFileChoice(const TaskRequest& request) {
    const std::string& gid = request.target;
    bool done = false;
    if (request.fileIndexes.empty()) {
        // A paused download is stopped at once; its result entry goes too.
        done = m_rpc.remove(gid);
        m_rpc.removeDownloadResult(gid);
    } else if (m_rpc.changeOption(gid, {{"select-file", selectFileValue(request.fileIndexes)}})) {
        done = m_rpc.unpause(gid);
    }
    m_sessionChanged = m_sessionChanged || done;
    // Refused by an engine that answers (the download is gone): nothing to
    // retry. No answer at all: the choice waits for the engine like a link.
    return done || !m_rpc.getGlobalStat().is_null();
}

void Worker::tellRefused(const std::string& reason) {
    DownloadNotice notice;
    notice.kind = NoticeKind::Failed;
    notice.text = translate("download_error") + (reason.empty() ? "" : "\n" + reason);
    notice.timeoutMs = kNotificationTimeoutMs;
    m_prompt.downloadNotice(notice);
}

void Worker::showNextNotification() {
    const std::optional<EngineNotification> next = m_notifications.takeNextWithNotification();
    if (!next) {
        return;
    }
    const bool failed = next->event == EngineEvent::DownloadError;
    // The event names only the gid: the folder action needs the path, and the
    // history what the download was.
    std::vector<std::string> keys = downloadPathKeys();
    if (m_history != nullptr) {
        for (const auto& key : DownloadHistory::statusKeys()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
    }
    const nlohmann::json status =
        m_history != nullptr || !failed ? m_rpc.tellStatus(next->gid, keys) : nlohmann::json();
    // A torrent still seeding is not stored; its end comes as another event.
    if (m_history != nullptr && status.is_object()) {
        m_history->recordStatus(status);
    }
    DownloadNotice notice;
    notice.text = translate(*notificationTextKey(next->event));
    notice.timeoutMs = kNotificationTimeoutMs;
    notice.kind = failed ? NoticeKind::Failed : NoticeKind::Finished;
    if (!failed) {
        notice.path = downloadPath(status);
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
