// SPDX-License-Identifier: MIT
#include "core/downloads/RequestRunner.h"
#include <algorithm>
#include <map>
#include <utility>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/downloads/BatchSubmission.h"
#include "core/downloads/LinkPassword.h"
#include "core/downloads/LinkSubmission.h"
#include "core/downloads/Ticker.h"
#include "core/rpc/RpcClient.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNotificationTimeoutMs = 3000;
// As long as the hand-over's own notices.
constexpr int kHandOverNoticeMs = 5000;

// "Received and queued", in the words for what was handed over.
const char* handedOverNoticeKey(LinkKind kind) {
    switch (kind) {
        case LinkKind::TorrentFile:
            return "get_bt_download_task";
        case LinkKind::MetalinkFile:
            return "get_metalink_download_task";
        default:
            return "get_link_download_task";
    }
}

bool isExit(const DownloadRequest& request) {
    return std::holds_alternative<Exit>(request);
}

// What a request that is dropped at exit was, for the log.
std::string describe(const DownloadRequest& request) {
    if (const auto* batch = std::get_if<AddBatch>(&request)) {
        return std::to_string(batch->links.size()) + " links of a batch";
    }
    if (const auto* add = std::get_if<AddLink>(&request)) {
        return withoutPassword(add->link.text());
    }
    if (const auto* choice = std::get_if<ChooseFiles>(&request)) {
        return choice->gid;
    }
    return {};
}

}  // namespace

RequestRunner::RequestRunner(RpcClient& rpc, UserPrompt& prompt)
    : RequestRunner(rpc, prompt, Timing{}) {}

RequestRunner::RequestRunner(RpcClient& rpc, UserPrompt& prompt, Timing timing)
    : m_rpc(rpc), m_prompt(prompt), m_timing(timing) {}

RequestRunner::~RequestRunner() {
    if (m_thread.joinable()) {
        pushRequest(Exit{});
        join();
    }
}

void RequestRunner::setTicker(Ticker* ticker) {
    m_ticker = ticker;
    m_ticker->setWakeUp([this] { wake(); });
    m_ticker->addJob([this] { return checkAwaitedMetadata(); });
}

void RequestRunner::setFileChoiceHandler(FileChoiceHandler handler) {
    m_fileChoiceHandler = std::move(handler);
}

void RequestRunner::setChooseFiles(bool on) {
    m_chooseFiles = on;
}

void RequestRunner::setHoldQuery(HoldQuery query) {
    m_holdQuery = std::move(query);
}

void RequestRunner::setStartPlanner(StartPlanner planner) {
    m_startPlanner = std::move(planner);
}

AddMode RequestRunner::addMode(const DownloadOptions& options) const {
    return {m_chooseFiles, options.startAt || (m_holdQuery && m_holdQuery())};
}

void RequestRunner::planStart(const std::string& gid, const DownloadLink& link,
                              const DownloadOptions& options, AddMode mode) {
    if (!options.startAt || !m_startPlanner) {
        return;
    }
    m_startPlanner(gid, *options.startAt);
    // A magnet link's files are chosen on the download after its metadata,
    // which comes once the planned one has started.
    if (mode.chooseFiles && link.kind() == LinkKind::TorrentFile) {
        m_plannedChoices.insert(gid);
    }
}

bool RequestRunner::startChosen(const std::string& gid) {
    // Held, it stays paused; the queue's opening starts it. Planned, its
    // time does.
    if (m_plannedChoices.erase(gid) > 0 || (m_holdQuery && m_holdQuery())) {
        return true;
    }
    return m_rpc.unpause(gid);
}

void RequestRunner::start() {
    if (m_thread.joinable()) {
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void RequestRunner::pushRequest(const DownloadRequest& request) {
    {
        const std::lock_guard guard(m_queueLock);
        m_requestQueue.push_back(request);
        m_wakeRequested = true;
    }
    m_queueChanged.notify_one();
}

void RequestRunner::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void RequestRunner::wake() {
    {
        const std::lock_guard guard(m_queueLock);
        m_wakeRequested = true;
    }
    m_queueChanged.notify_one();
}

void RequestRunner::setEngineOnline(bool online) {
    {
        const std::lock_guard guard(m_queueLock);
        m_cameOnline = m_cameOnline || (online && !m_online);
        m_online = online;
        m_retryAfter = {};
        m_wakeRequested = m_wakeRequested || online;
    }
    m_queueChanged.notify_one();
}

bool RequestRunner::engineOnline() const {
    const std::lock_guard guard(m_queueLock);
    return m_online;
}

std::optional<DownloadRequest> RequestRunner::takeRequest(Clock::time_point deadline, bool& exit) {
    std::unique_lock lock(m_queueLock);
    while (true) {
        if (!m_requestQueue.empty() && isExit(m_requestQueue.front())) {
            exit = true;
            return std::nullopt;
        }
        // At exit every request before the Exit gets its one try.
        const bool exiting = std::any_of(m_requestQueue.begin(), m_requestQueue.end(), isExit);
        const Clock::time_point now = Clock::now();
        if (!m_requestQueue.empty() && (exiting || (m_online && now >= m_retryAfter))) {
            DownloadRequest request = std::move(m_requestQueue.front());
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

void RequestRunner::putBack(DownloadRequest request) {
    const std::lock_guard guard(m_queueLock);
    if (std::any_of(m_requestQueue.begin(), m_requestQueue.end(), isExit)) {
        logLine(
            "aria2 error(worker): the engine does not answer; at exit this download is not "
            "added: " +
            describe(request));
        return;
    }
    m_requestQueue.push_front(std::move(request));
    m_retryAfter = Clock::now() + m_timing.retryInterval;
}

// Thread: the runner's thread.
void RequestRunner::run() {
    if (m_ticker != nullptr) {
        m_ticker->start(Clock::now());
    }
    while (true) {
        // Idle, or no engine to ask: nothing is due until a request or wake().
        const Clock::time_point deadline =
            m_ticker != nullptr && engineOnline() ? m_ticker->due() : Clock::time_point::max();
        bool exit = false;
        std::optional<DownloadRequest> request = takeRequest(deadline, exit);
        if (exit) {
            return;
        }
        if (request && !execute(*request)) {
            putBack(std::move(*request));
        }
        bool woken = false;
        bool cameOnline = false;
        bool queueEmpty = false;
        {
            const std::lock_guard guard(m_queueLock);
            woken = std::exchange(m_wakeRequested, false);
            cameOnline = std::exchange(m_cameOnline, false);
            queueEmpty = m_requestQueue.empty();
        }
        // Saved once a burst of additions is through, so a crash right after
        // adding loses nothing.
        if (queueEmpty && std::exchange(m_sessionChanged, false)) {
            m_rpc.saveSession();
        }
        if (m_ticker == nullptr) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (cameOnline) {
            m_ticker->dueNow(now);
        } else if (woken) {
            m_ticker->resume(now);
        }
        if (engineOnline()) {
            m_ticker->run(now);
        }
    }
}

bool RequestRunner::execute(DownloadRequest& request) {
    if (auto* add = std::get_if<AddLink>(&request)) {
        return addLink(*add);
    }
    if (auto* batch = std::get_if<AddBatch>(&request)) {
        return addBatch(*batch);
    }
    if (auto* choice = std::get_if<ChooseFiles>(&request)) {
        return chooseFiles(*choice);
    }
    return true;
}

std::pair<DownloadOptions, CategoryPlan> RequestRunner::sorted(const DownloadLink& link,
                                                               const DownloadOptions& options,
                                                               const std::string& chosen) const {
    if (m_categories == nullptr) {
        return {options, {}};
    }
    const CategoryPlan plan = m_categories->plan(link, options, chosen);
    DownloadOptions own = options;
    if (!plan.folder.empty()) {
        own.folder = plan.folder;
    }
    return {own, plan};
}

bool RequestRunner::addLink(const AddLink& request) {
    const AddMode mode = addMode(request.options);
    const auto [options, category] = sorted(request.link, request.options, request.category);
    const Submission submission = submitLink(m_rpc, request.link, options, mode);
    switch (submission.outcome) {
        case Submission::Outcome::Added:
            m_sessionChanged = true;
            if (m_categories != nullptr) {
                m_categories->remember(submission.gid, category);
            }
            planStart(submission.gid, request.link, request.options, mode);
            if (request.handedOver) {
                m_prompt.notify(translate(handedOverNoticeKey(request.link.kind())),
                                kHandOverNoticeMs);
            }
            if (mode.chooseFiles) {
                awaitFileChoice(request.link, submission.gid);
            }
            return true;
        case Submission::Outcome::Unreachable:
            return false;
        case Submission::Outcome::Refused:
            tellRefused(submission.reason);
            return true;
    }
    return true;
}

bool RequestRunner::addBatch(AddBatch& request) {
    const AddMode mode = addMode(request.options);
    // Each link's plan, kept from its submission for its gid.
    std::map<std::string, CategoryPlan> plans;
    const BatchOutcome outcome = submitBatch(
        m_rpc, request.links, request.options, mode,
        [this, &request, &plans](const DownloadLink& link, const DownloadOptions& options) {
            auto [own, plan] = sorted(link, options, request.category);
            plans.insert_or_assign(link.text(), std::move(plan));
            return own;
        });
    for (const auto& [link, gid] : outcome.added) {
        if (const auto plan = plans.find(link.text());
            m_categories != nullptr && plan != plans.end()) {
            m_categories->remember(gid, plan->second);
        }
        planStart(gid, link, request.options, mode);
        if (mode.chooseFiles) {
            awaitFileChoice(link, gid);
        }
    }
    request.counts += outcome.counts;
    if (outcome.counts.added > 0) {
        m_sessionChanged = true;
    }
    if (outcome.unreachable) {
        // What was added stays counted; the rest waits for the engine.
        request.links.erase(request.links.begin(),
                            request.links.begin() + static_cast<std::ptrdiff_t>(outcome.handled));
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

void RequestRunner::awaitFileChoice(const DownloadLink& link, const std::string& gid) {
    if (link.kind() == LinkKind::TorrentFile) {
        offerFiles(gid);
    } else if (link.kind() == LinkKind::Magnet) {
        m_awaitedMetadata.push_back(gid);
    }
}

void RequestRunner::offerFiles(const std::string& gid) {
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
    startChosen(gid);
}

bool RequestRunner::checkAwaitedMetadata() {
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
    return !m_awaitedMetadata.empty();
}

bool RequestRunner::chooseFiles(const ChooseFiles& request) {
    const std::string& gid = request.gid;
    bool done = false;
    if (request.fileIndexes.empty()) {
        // A paused download is stopped at once; its result entry goes too.
        done = m_rpc.remove(gid);
        m_rpc.removeDownloadResult(gid);
    } else if (m_rpc.changeOption(gid, {{"select-file", selectFileValue(request.fileIndexes)}})) {
        done = startChosen(gid);
    }
    m_sessionChanged = m_sessionChanged || done;
    // Refused by an engine that answers (the download is gone): nothing to
    // retry. No answer at all: the choice waits for the engine like a link.
    return done || !m_rpc.getGlobalStat().is_null();
}

void RequestRunner::tellRefused(const std::string& reason) {
    DownloadNotice notice;
    notice.kind = NoticeKind::Failed;
    notice.text = translate("download_error") + (reason.empty() ? "" : "\n" + reason);
    notice.timeoutMs = kNotificationTimeoutMs;
    m_prompt.downloadNotice(notice);
}

}  // namespace vexel
