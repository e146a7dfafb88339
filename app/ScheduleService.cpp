// SPDX-License-Identifier: MIT
#include "app/ScheduleService.h"
#include <utility>

#include <QDateTime>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include "base/Translator.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/engine/EngineRegistry.h"
#include "core/engine/EngineSession.h"
#include "core/engine/LocalEngine.h"
#include "core/schedule/ScheduleState.h"
#include "core/schedule/Scheduler.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/Preferences.h"

namespace vexel {

namespace {

// Tells which preferences make preferencesChanged() hand new settings to the schedulers. A change
// of a key not listed here does not reach them until something else does.
bool schedulePreference(Preference key) {
    switch (key) {
        case Preference::QueueSchedule:
        case Preference::SpeedPlan:
        case Preference::LimitedDownload:
        case Preference::LimitedUpload:
        case Preference::SpeedLimited:
            return true;
        default:
            return false;
    }
}

// "22:00" today, "Mon 22:00" on another day, in the user's locale.
QString wallClockText(std::time_t when) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(when);
    const QLocale locale;
    const QString time = locale.toString(at.time(), QLocale::ShortFormat);
    // Both dates are in local time. At 23:00, a change due at 23:30 shows the time alone, while
    // one due at 00:30 gets the short day name in front, though it is only ninety minutes away.
    if (at.date() == QDate::currentDate()) {
        return time;
    }
    return locale.dayName(at.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

// The translated text carries the placeholder that arg() fills with the time.
QString noteLine(const char* key, std::time_t when) {
    return QString::fromStdString(translate(key)).arg(wallClockText(when));
}

// What the schedules change next, one line each.
QString nextChangeNote(const ScheduleState& state) {
    QStringList lines;
    // A schedule with no coming change adds no line, so with neither the note is empty, which is
    // what listeners of stateChanged() get.
    if (state.queue.changesAt) {
        lines << noteLine(
            state.queue.next == QueueState::Open ? "schedule_queue_opens" : "schedule_queue_closes",
            *state.queue.changesAt);
    }
    if (state.limit.changesAt) {
        // The queue's text is picked by the state that comes next, this one by the state that
        // holds now: limited now means that the next change lifts the limit.
        lines << noteLine(state.limit.limited ? "schedule_limit_lifts" : "schedule_limit_begins",
                          *state.limit.changesAt);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

ScheduleService::ScheduleService(const Preferences& preferences, DownloadHistory& history,
                                 std::string stateDir, QObject* parent)
    : QObject(parent),
      m_preferences(preferences),
      m_starts(history),
      m_stateDir(std::move(stateDir)) {}

// Defined here, where Scheduler is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete it.
ScheduleService::~ScheduleService() = default;

// Ties the two together in both directions: the scheduler can wake the session, the session's
// ticker applies what the scheduler has pending, and the runner asks it whether new downloads are
// held. The callbacks keep bare pointers and references, so neither side may call them once the
// other is gone.
void ScheduleService::hook(EngineSession& session, Scheduler& scheduler) {
    Scheduler* made = &scheduler;
    made->setWakeUp([&session] { session.wake(); });
    session.ticker().addJob([made] { return made->applyPending(); });
    session.runner()->setHoldQuery([made] { return made->holdsNewDownloads(); });
}

void ScheduleService::attach(LocalEngine& engine) {
    EngineSession& session = engine.session();
    // The planned start times are loaded before the scheduler is given them.
    m_starts.load();
    m_scheduler = std::make_unique<Scheduler>(session.rpc(), m_clock, &m_timer, &m_starts);
    hook(session, *m_scheduler);
    Scheduler* scheduler = m_scheduler.get();
    // Only this computer's scheduler gets a hold file, the start times and a start planner; those
    // made in attachRemotes() go without.
    scheduler->setHoldFile(m_stateDir + "/queue-held");
    session.runner()->setStartPlanner(
        [scheduler](const std::string& gid, std::time_t when) { scheduler->startAt(gid, when); });
    // The engine's file keeps the user's own limits, not the limited pair.
    engine.optionsWriter().setOverrides([scheduler] { return scheduler->keptLimitOptions(); });
}

void ScheduleService::attachRemotes(EngineRegistry& registry) {
    registry.setSessionHooks(
        [this](EngineSession& session) {
            // The timer is this computer's engine's; its next change is the
            // next change of every engine, as they share the schedules.
            const auto& remote = m_remoteSchedulers.emplace_back(
                std::make_unique<Scheduler>(session.rpc(), m_clock, nullptr));
            // The callbacks keep the address of the Scheduler itself, not of the vector's element,
            // so they stay valid when a later engine makes the vector grow.
            hook(session, *remote);
            // A new engine gets the current settings at once, since preferencesChanged() passes
            // them on only at the next change. The returned state is not shown: the window follows
            // this computer's engine.
            remote->setSettings(scheduleSettings(m_preferences));
        },
        [this] { m_remoteSchedulers.clear(); });
}

// Needs attach() first, which makes m_scheduler. The first state is worked out and shown before
// the timer is watched.
void ScheduleService::start() {
    show(m_scheduler->setSettings(scheduleSettings(m_preferences)));
    // The notifier is declared after m_timer and so is destroyed before it; it must not go on
    // watching the descriptor of a timer that is gone.
    m_timerWatch = std::make_unique<QSocketNotifier>(m_timer.fd(), QSocketNotifier::Read);
    connect(m_timerWatch.get(), &QSocketNotifier::activated, this,
            [this] { updateAll(m_scheduler->onTimer()); });
    connect(&m_sleepWatch, &LogindSleepWatch::resumed, this,
            [this] { updateAll(m_scheduler->update()); });
    // The system bus is reached once start-up is over, as for the shutdown
    // watch: a wake before that finds the state worked out at start anyway.
    QTimer::singleShot(0, this, [this] { m_sleepWatch.start(); });
}

// The argument has already been worked out on this computer's scheduler when the remote ones
// update. Their own results are dropped.
void ScheduleService::updateAll(const ScheduleState& local) {
    for (const auto& remote : m_remoteSchedulers) {
        remote->update();
    }
    show(local);
}

void ScheduleService::engineRestarted() {
    m_scheduler->engineRestarted();
}

void ScheduleService::preferencesChanged(const PreferenceSet& changed) {
    for (const Preference key : changed) {
        if (schedulePreference(key)) {
            // The settings are read as a whole, so the first key that matters is enough. If the
            // queue schedule and the speed plan change together, each scheduler is still updated
            // once, and the return ends the loop.
            const ScheduleSettings settings = scheduleSettings(m_preferences);
            for (const auto& remote : m_remoteSchedulers) {
                remote->setSettings(settings);
            }
            show(m_scheduler->setSettings(settings));
            return;
        }
    }
}

// Gives the store two callbacks, one to read the normal limits and one to keep an edited value.
// Both hold the bare scheduler pointer, so attach() must come first and the store must not use
// them after this service is gone.
void ScheduleService::holdLimits(EnginePreferenceStore& store) {
    Scheduler* scheduler = m_scheduler.get();
    store.holdLimits(
        [scheduler]() -> std::optional<std::pair<std::string, std::string>> {
            const std::optional<LimitPair> normal = scheduler->normalLimits();
            // No value tells the store that the scheduler has no normal limits to give.
            if (!normal) {
                return std::nullopt;
            }
            return std::pair{normal->download, normal->upload};
        },
        [scheduler](bool download, const std::string& value) {
            return scheduler->keepNormalLimit(download, value);
        });
}

void ScheduleService::startAt(const std::string& gid, std::time_t when) {
    m_scheduler->startAt(gid, when);
}

void ScheduleService::show(const ScheduleState& state) {
    // Set before the signal, so that a slot calling speedLimited() already sees the new value. The
    // signal is sent even when nothing changed.
    m_limited = state.limit.limited;
    emit stateChanged(m_limited, nextChangeNote(state));
}

}  // namespace vexel
