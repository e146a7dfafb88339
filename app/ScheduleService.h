// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "core/schedule/StartTimes.h"
#include "core/settings/Preference.h"
#include "platform/dbus/LogindSleepWatch.h"
#include "platform/linux/RealtimeTimer.h"
#include "platform/linux/SystemWallClock.h"

class QSocketNotifier;

namespace vexel {

class DownloadHistory;
class EngineRegistry;
class EngineSession;
class EnginePreferenceStore;
class LocalEngine;
class Preferences;
class Scheduler;
struct ScheduleState;

// Carries the queue schedule and the speed plan out on this computer's
// engine: one wall-clock timer armed at the next change, watched by the event
// loop, and the state worked out again when the settings change, the engine
// starts again, the clock is set or the machine wakes. The floating window
// and the menus hear what holds and what changes next.
//
// Thread note: user-interface thread only; the scheduler's requests run on
// the engine's runner thread.
class ScheduleService : public QObject {
    Q_OBJECT

public:
    // `history` keeps the planned start times, `stateDir` what a closed queue
    // holds; both outlive the service.
    ScheduleService(const Preferences& preferences, DownloadHistory& history, std::string stateDir,
                    QObject* parent = nullptr);
    ~ScheduleService() override;

    // Hooks the scheduler into the engine's session. Before the engine starts.
    void attach(LocalEngine& engine);
    // Each engine of another machine gets a scheduler of its own, carrying
    // out the same schedules; the service's timer wakes them all. Before the
    // registry loads them; the registry stops them before the service goes.
    void attachRemotes(EngineRegistry& registry);
    // Works out the state for now and watches the timer and logind.
    void start();
    // This computer's engine was started again and holds its file's options.
    void engineRestarted();
    void preferencesChanged(const PreferenceSet& changed);
    // The settings edit the user's own limits while the limited pair holds.
    void holdLimits(EnginePreferenceStore& store);
    // The download `gid` starts at `when` (seconds since the epoch), paused
    // until then.
    void startAt(const std::string& gid, std::time_t when);

    // Whether the limited speeds hold now, by hand or by the plan.
    bool speedLimited() const { return m_limited; }

signals:
    // `note` says what changes next ("The queue opens at 22:00"), or is empty.
    void stateChanged(bool speedLimited, const QString& note);

private:
    // Makes `scheduler` a job of `session`'s ticker, holding its new links.
    static void hook(EngineSession& session, Scheduler& scheduler);
    // Works the state out again on every engine; what holds on this
    // computer's is shown.
    void updateAll(const ScheduleState& local);
    void show(const ScheduleState& state);

    const Preferences& m_preferences;
    StartTimes m_starts;
    const std::string m_stateDir;
    SystemWallClock m_clock;
    RealtimeTimer m_timer;
    std::unique_ptr<Scheduler> m_scheduler;
    std::vector<std::unique_ptr<Scheduler>> m_remoteSchedulers;
    std::unique_ptr<QSocketNotifier> m_timerWatch;
    LogindSleepWatch m_sleepWatch;
    bool m_limited = false;
};

}  // namespace vexel
