// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "core/schedule/ScheduleState.h"

namespace vexel {

class RpcClient;
class StartTimes;
class WallClock;
class WallClockTimer;

// Carries the schedules out on one engine: works out the state for now,
// arms the wall-clock timer at its next change, and sends the engine what
// changed. Closing the queue pauses every active and waiting download
// (aria2.pauseAll); opening it resumes the paused downloads except those the
// user had paused before it closed, so the schedule gives back only what it
// took, downloads added paused meanwhile included. The limited pair goes to
// the engine's global limits; lifting it gives back the limits the engine
// had before.
//
// A download planned to start at a time is held paused until then and
// unpaused at that time, or at once when the time passed while the program
// was not running or the machine slept. While the schedule holds the queue
// closed it waits: the queue's opening leaves planned downloads alone and
// then starts those whose time has come.
//
// update() and the setters run on any thread and never wait for the
// engine; applyPending() sends the requests on the request runner's thread,
// as one of its ticker's jobs.
class Scheduler {
public:
    // `timer` may be null (then the caller arms one with nextChange(), which
    // knows nothing of planned starts); `starts` may be null (then nothing
    // is planned to start). `clock`,
    // `timer` and `starts` outlive the scheduler.
    Scheduler(RpcClient& rpc, const WallClock& clock, WallClockTimer* timer,
              StartTimes* starts = nullptr);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Where a closed queue keeps which downloads the user had paused, so that
    // the opening after a restart gives back only what the schedule took.
    // A file left by a run that closed the queue is read now. Before use.
    void setHoldFile(std::string path);
    // How the runner's thread is woken to apply a change; set before use.
    void setWakeUp(std::function<void()> wakeUp);
    // The user's settings; the state is worked out again. Any thread.
    ScheduleState setSettings(const ScheduleSettings& settings);
    // Works the state for now out again: the timer went off, the clock was
    // set, the machine resumed, the program started. Arms the timer at the
    // next change. Any thread.
    ScheduleState update();
    // The timer's fd was readable: reads it and updates. Any thread.
    ScheduleState onTimer();
    // This computer's engine was started again: it holds what its
    // configuration holds, so everything is sent again. Any thread.
    void engineRestarted();

    // The download is to start at `when`: it is paused now unless that time
    // has come, and unpaused then. Replaces an earlier time. Any thread.
    void startAt(const std::string& gid, std::time_t when);

    // Whether a download added now goes in paused, to start when the queue
    // opens. Any thread.
    bool holdsNewDownloads() const;
    // The engine's own limits while the limited pair replaces them: what an
    // option write-back keeps and the settings show. Any thread.
    std::optional<LimitPair> normalLimits() const;
    // The user set their own limit (`download`, else the upload one) to
    // `value` while the limited pair holds: it is kept for the lifting, and
    // the engine keeps the limited pair; true then. False while the user's
    // own limits hold: the value is for the engine. Any thread.
    bool keepNormalLimit(bool download, const std::string& value);
    // The same as the engine's option names (max-overall-download-limit,
    // max-overall-upload-limit), for EngineOptionsWriter::setOverrides; an
    // empty object while the engine's own limits hold. Any thread.
    nlohmann::json keptLimitOptions() const;

    // Sends what changed since the last call; true while something waits
    // for an engine that did not answer. Runner's thread only.
    bool applyPending();

private:
    void armTimer(const ScheduleState& state, std::time_t now);
    // Pauses the downloads planned since the last call.
    bool pausePlanned();
    // Unpauses the planned downloads whose time has come, unless the queue
    // is held closed.
    bool startDue(QueueState queue);
    bool isPlanned(const std::string& gid) const;
    bool applyQueue(const QueueStep& step);
    bool applyLimit(const ScheduleState& state, const LimitPair& pair);
    bool closeQueue();
    bool reopenQueue();
    // The queue holds no more: forgets the user's paused downloads.
    void release();
    bool setEngineLimits(const LimitPair& pair);
    // The gids of the engine's paused downloads; nothing when it did not answer.
    std::optional<std::set<std::string>> pausedGids();

    RpcClient& m_rpc;
    const WallClock& m_clock;
    WallClockTimer* m_timer;
    std::function<void()> m_wakeUp;

    mutable std::mutex m_lock;
    ScheduleSettings m_settings;
    ScheduleState m_wanted;
    bool m_sendAgain = true;
    std::optional<LimitPair> m_normal;
    StartTimes* m_starts;
    // Planned to start later, to be paused on the runner's thread.
    std::set<std::string> m_toPause;

    // Runner's thread only.
    std::optional<QueueState> m_appliedQueue;
    bool m_limitApplied = false;
    std::optional<LimitPair> m_appliedPair;
    // While the schedule holds the queue: the downloads the user had paused
    // when it closed, which opening leaves alone.
    bool m_holding = false;
    std::set<std::string> m_pausedByUser;
    std::string m_holdFile;
};

}  // namespace vexel
