// SPDX-License-Identifier: MIT
#include "core/schedule/Scheduler.h"
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/RegularFile.h"
#include "core/rpc/RpcClient.h"
#include "core/schedule/LocalTime.h"
#include "core/schedule/StartTimes.h"
#include "platform/WallClock.h"
#include "platform/WallClockTimer.h"

namespace vexel {

namespace {

// The first line of a hold file; the gids of the user's paused downloads
// follow, one a line.
constexpr const char* kHoldFileMark = "vexel queue held";

using nlohmann::json;

// More than any queue holds; the engine answers with what it has.
constexpr int kQueueLimit = 1000000;

std::string until(const std::optional<std::time_t>& when) {
    return when ? " until " + formatWallClock(*when) : std::string();
}

std::string pairText(const LimitPair& pair) {
    return " (" + pair.download + " down, " + pair.upload + " up)";
}

// An option that is missing or not a string counts as "0", which the engine takes as no limit.
std::string optionText(const json& options, const char* name) {
    const auto found = options.find(name);
    return found != options.end() && found->is_string() ? found->get<std::string>() : "0";
}

}  // namespace

Scheduler::Scheduler(RpcClient& rpc, const WallClock& clock, WallClockTimer* timer,
                     StartTimes* starts)
    : m_rpc(rpc), m_clock(clock), m_timer(timer), m_starts(starts) {}

void Scheduler::setWakeUp(std::function<void()> wakeUp) {
    m_wakeUp = std::move(wakeUp);
}

ScheduleState Scheduler::setSettings(const ScheduleSettings& settings) {
    {
        // The lock ends with this block because update() takes the same mutex, which is not
        // recursive; calling it with the lock held would deadlock.
        const std::lock_guard lock(m_lock);
        m_settings = settings;
    }
    return update();
}

// Stores only the wanted state; the engine hears of it when the runner's thread calls
// applyPending. The timer and the wake-up call come after the lock is released, so neither runs
// with m_lock held.
ScheduleState Scheduler::update() {
    // The time zone may have changed since the last look.
    tzset();
    const std::time_t now = m_clock.now();
    ScheduleState state;
    {
        const std::lock_guard lock(m_lock);
        m_wanted = scheduleStateAt(m_settings, now);
        state = m_wanted;
    }
    armTimer(state, now);
    if (m_wakeUp) {
        m_wakeUp();
    }
    return state;
}

// Arms a single time, the earlier of the next state change and the next planned start. With a
// change at 06:00 and a start planned for 05:30 it arms 05:30, and the update() after that wake-up
// goes on to 06:00.
void Scheduler::armTimer(const ScheduleState& state, std::time_t now) {
    if (m_timer == nullptr) {
        return;
    }
    std::optional<std::time_t> next = state.nextChange();
    // Only times still to come: those that came are started by applyPending,
    // or wait for the queue's opening, which is a change of its own.
    if (const std::optional<std::time_t> start =
            m_starts ? m_starts->firstAfter(now) : std::nullopt;
        start && (!next || *start < *next)) {
        next = start;
    }
    if (next) {
        m_timer->armAt(*next);
    } else {
        m_timer->disarm();
    }
}

void Scheduler::startAt(const std::string& gid, std::time_t when) {
    if (m_starts == nullptr) {
        return;
    }
    // The time is stored before update() runs, which looks it up to arm the timer. A time already
    // reached adds no pause; startDue then unpauses the download as soon as the queue is not
    // closed.
    m_starts->set(gid, when);
    if (when > m_clock.now()) {
        const std::lock_guard lock(m_lock);
        m_toPause.insert(gid);
    }
    update();
}

ScheduleState Scheduler::onTimer() {
    if (m_timer != nullptr && m_timer->read() == WallClockTimer::Wake::ClockChanged) {
        logLine("schedule: the clock was set");
    }
    return update();
}

void Scheduler::engineRestarted() {
    {
        const std::lock_guard lock(m_lock);
        m_sendAgain = true;
        // A new engine starts with the limits of its configuration.
        m_normal.reset();
    }
    if (m_wakeUp) {
        m_wakeUp();
    }
}

bool Scheduler::holdsNewDownloads() const {
    const std::lock_guard lock(m_lock);
    // The wanted state decides, not the applied one, so a download added after update() saw the
    // closing time goes in paused even if the engine has not been told yet.
    return m_wanted.queue.state == QueueState::Closed;
}

std::optional<LimitPair> Scheduler::normalLimits() const {
    const std::lock_guard lock(m_lock);
    return m_normal;
}

bool Scheduler::keepNormalLimit(bool download, const std::string& value) {
    const std::lock_guard lock(m_lock);
    if (!m_normal) {
        return false;
    }
    (download ? m_normal->download : m_normal->upload) = value;
    return true;
}

nlohmann::json Scheduler::keptLimitOptions() const {
    const std::optional<LimitPair> normal = normalLimits();
    if (!normal) {
        return json::object();
    }
    return {{"max-overall-download-limit", normal->download},
            {"max-overall-upload-limit", normal->upload}};
}

// Brings the engine from the applied state to the wanted one. The queue and the limits each record
// success on their own, so a failed step is tried again by the next call without repeating the
// other. The lock covers the copying only, so update() on another thread does not wait for the
// engine's answers.
bool Scheduler::applyPending() {
    ScheduleState wanted;
    LimitPair pair;
    bool sendAgain = false;
    {
        const std::lock_guard lock(m_lock);
        wanted = m_wanted;
        pair = m_settings.limited;
        std::swap(sendAgain, m_sendAgain);
    }
    if (sendAgain) {
        m_appliedQueue.reset();
        // An empty m_appliedPair also stands for "not limited", so this flag is needed to tell
        // that nothing was applied yet.
        m_limitApplied = false;
    }
    bool waits = false;
    if (m_appliedQueue != wanted.queue.state) {
        if (applyQueue(wanted.queue)) {
            m_appliedQueue = wanted.queue.state;
        } else {
            waits = true;
        }
    }
    // The pair counts only while limited: changing it from 1M to 512K in the settings sends new
    // limits during a limited hour and nothing outside one.
    const std::optional<LimitPair> target =
        wanted.limit.limited ? std::optional<LimitPair>(pair) : std::nullopt;
    if (!m_limitApplied || m_appliedPair != target) {
        if (applyLimit(wanted, pair)) {
            m_limitApplied = true;
            m_appliedPair = target;
        } else {
            waits = true;
        }
    }
    // Pausing goes first, so a download whose time came before its pause was sent is paused and
    // then started. The other way round it would stay paused with its time forgotten. When pausing
    // gets no answer, starting is put off too.
    if (!pausePlanned() || !startDue(wanted.queue.state)) {
        waits = true;
    }
    return waits;
}

bool Scheduler::applyQueue(const QueueStep& step) {
    switch (step.state) {
        case QueueState::Closed:
            if (!closeQueue()) {
                return false;
            }
            logLine("schedule: queue closed" + until(step.changesAt));
            return true;
        case QueueState::Open:
        case QueueState::Free:
            if (!reopenQueue()) {
                return false;
            }
            logLine(step.state == QueueState::Open ? "schedule: queue open" + until(step.changesAt)
                                                   : std::string("schedule: queue free"));
            return true;
        case QueueState::Ended:
            // Only the end of the window itself pauses; a window slept
            // through leaves what it held paused.
            if (m_appliedQueue == QueueState::Open && !m_rpc.pauseAll()) {
                return false;
            }
            release();
            logLine("schedule: the once-only window is over");
            return true;
    }
    return true;
}

bool Scheduler::closeQueue() {
    // Holding already (the engine was started again): the user's own paused
    // downloads are those of the first close.
    if (!m_holding) {
        // This must be read before pauseAll, after which the user's paused downloads look the same
        // as those the schedule paused. If pauseAll then fails, m_holding is still false and the
        // next try reads them afresh.
        std::optional<std::set<std::string>> paused = pausedGids();
        if (!paused) {
            return false;
        }
        m_pausedByUser = std::move(*paused);
    }
    if (!m_rpc.pauseAll()) {
        return false;
    }
    // Written only after the engine took the pause, and not again while the hold lasts, so the
    // first list stays. With nothing paused by the user the file has just the mark line, which is
    // enough to restore the hold.
    if (!m_holding && !m_holdFile.empty()) {
        std::vector<std::string> lines{kHoldFileMark};
        lines.insert(lines.end(), m_pausedByUser.begin(), m_pausedByUser.end());
        writeFileAtomically(m_holdFile, lines);
    }
    m_holding = true;
    return true;
}

bool Scheduler::reopenQueue() {
    if (!m_holding) {
        return true;
    }
    const std::optional<std::set<std::string>> paused = pausedGids();
    if (!paused) {
        return false;
    }
    // If the user had paused A before the closing, and the schedule paused B and C, of which C has
    // a planned start, only B is resumed here; C is left to startDue.
    json calls = json::array();
    for (const std::string& gid : *paused) {
        // A planned download starts at its time, not with the queue.
        if (!m_pausedByUser.contains(gid) && !isPlanned(gid)) {
            calls.push_back({{"methodName", "aria2.unpause"}, {"params", {gid}}});
        }
    }
    // One download the engine refuses (removed meanwhile) does not hold up the others.
    if (!calls.empty() && m_rpc.multicall(calls).is_null()) {
        return false;
    }
    release();
    return true;
}

void Scheduler::release() {
    m_holding = false;
    m_pausedByUser.clear();
    if (!m_holdFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_holdFile, ignored);
    }
}

void Scheduler::setHoldFile(std::string path) {
    m_holdFile = std::move(path);
    const std::optional<std::string> kept = readRegularFile(m_holdFile, FileLinks::Refuse);
    if (!kept || !kept->starts_with(kHoldFileMark)) {
        return;
    }
    std::istringstream lines(*kept);
    std::string gid;
    std::getline(lines, gid);
    while (std::getline(lines, gid)) {
        if (!gid.empty()) {
            m_pausedByUser.insert(gid);
        }
    }
    // Set even when no gid follows the mark: the user had then paused nothing, and the opening
    // resumes the paused downloads that have no planned start. If the queue is to stay closed,
    // closeQueue keeps this list instead of asking the engine, where the schedule's own pauses
    // would count as the user's.
    m_holding = true;
}

bool Scheduler::isPlanned(const std::string& gid) const {
    return m_starts != nullptr && m_starts->contains(gid);
}

bool Scheduler::pausePlanned() {
    std::set<std::string> gids;
    {
        const std::lock_guard lock(m_lock);
        // Emptying the shared set lets gids planned during the request gather there; after a
        // failed request the merge below puts these back beside them.
        std::swap(gids, m_toPause);
    }
    json calls = json::array();
    for (const std::string& gid : gids) {
        calls.push_back({{"methodName", "aria2.pause"}, {"params", {gid}}});
    }
    // A download added paused, or gone, refuses; that leaves it as planned.
    if (calls.empty() || !m_rpc.multicall(calls).is_null()) {
        return true;
    }
    const std::lock_guard lock(m_lock);
    m_toPause.merge(gids);
    return false;
}

bool Scheduler::startDue(QueueState queue) {
    // The queue's opening starts them.
    if (m_starts == nullptr || queue == QueueState::Closed) {
        return true;
    }
    const std::vector<std::string> due = m_starts->dueBy(m_clock.now());
    if (due.empty()) {
        return true;
    }
    json calls = json::array();
    for (const std::string& gid : due) {
        calls.push_back({{"methodName", "aria2.unpause"}, {"params", {gid}}});
    }
    const json answer = m_rpc.multicall(calls);
    // Without an answer no time is forgotten, so the next call finds the same downloads due again.
    if (!answer.is_array()) {
        return false;
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        // The engine refuses a gid it no longer has, or one the user started
        // already: nothing is left to plan for either.
        if (i < answer.size() && answer[i].is_array()) {
            logLine("schedule: started " + due[i] + " as planned");
        }
        m_starts->forget(due[i]);
    }
    return true;
}

bool Scheduler::applyLimit(const ScheduleState& state, const LimitPair& pair) {
    if (state.limit.limited) {
        // The engine's limits are read only while none are saved. If the limited pair changes from
        // 1M to 512K while it holds, the engine reports 1M, and reading again would save that as
        // the user's own limit.
        if (!normalLimits()) {
            const json options = m_rpc.getGlobalOption();
            if (!options.is_object()) {
                return false;
            }
            const std::lock_guard lock(m_lock);
            m_normal = LimitPair{optionText(options, "max-overall-download-limit"),
                                 optionText(options, "max-overall-upload-limit")};
        }
        if (!setEngineLimits(pair)) {
            return false;
        }
        logLine("schedule: limit on" + pairText(pair) + until(state.limit.changesAt));
        return true;
    }
    const std::optional<LimitPair> normal = normalLimits();
    if (!normal) {
        return true;
    }
    if (!setEngineLimits(*normal)) {
        return false;
    }
    {
        const std::lock_guard lock(m_lock);
        m_normal.reset();
    }
    logLine("schedule: limit lifted" + pairText(*normal) + until(state.limit.changesAt));
    return true;
}

bool Scheduler::setEngineLimits(const LimitPair& pair) {
    // The upload limit is sent only once the download limit went through; after a failure the next
    // applyPending sends both again.
    return m_rpc.changeGlobalOption("max-overall-download-limit", pair.download) &&
           m_rpc.changeGlobalOption("max-overall-upload-limit", pair.upload);
}

std::optional<std::set<std::string>> Scheduler::pausedGids() {
    const json answer = m_rpc.multicall(
        json::array({{{"methodName", "aria2.tellWaiting"},
                      {"params", {0, kQueueLimit, json::array({"gid", "status"})}}}}));
    // A successful call's result comes wrapped in an array of one, so answer[0] belongs to the
    // call and answer[0][0] is its list. An error comes as an object and ends here as "no answer";
    // taken for an empty list, it would make closeQueue count the user's paused downloads as the
    // schedule's own.
    if (!answer.is_array() || answer.empty() || !answer[0].is_array() || answer[0].empty() ||
        !answer[0][0].is_array()) {
        return std::nullopt;
    }
    std::set<std::string> gids;
    for (const json& entry : answer[0][0]) {
        // tellWaiting lists downloads waiting for a slot along with paused ones, so the status has
        // to tell them apart.
        if (entry.is_object() && entry.value("status", std::string()) == "paused") {
            gids.insert(entry.value("gid", std::string()));
        }
    }
    return gids;
}

}  // namespace vexel
