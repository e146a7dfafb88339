// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <QObject>

#include "app/ProgramFolders.h"
#include "base/AppPaths.h"
#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadHistory.h"
#include "core/handover/HandOverReceiver.h"
#include "core/settings/Preference.h"
#include "core/status/GlobalStatus.h"
#include "core/status/MenuEntries.h"
#include "core/status/SpeedSampler.h"
#include "core/upnp/UpnpMapper.h"
#include "platform/dbus/LogindShutdownWatch.h"

namespace vexel {

class ClipboardOffer;
class DesktopNotifier;
class DesktopPreferenceStore;
class EnginePreferenceStore;
class FileChoosers;
class DownloadsWindowHost;
class EngineManager;
class EngineProfileStore;
class EngineRegistry;
class FloatingWindow;
class InstanceLock;
class LinkRouter;
class LocalEngine;
class LogindPowerControl;
class LogindSleepInhibitor;
class Preferences;
class ScheduleService;
class QtUserPrompt;
class SecretStore;
class StatusPoll;
class TrayIcon;
class XdgDesktopIntegration;

// The program: owns every long-lived object of a run, runs the start-up and
// shutdown sequences and carries out the menu's commands. The floating window
// is its view. Start-up runs on the user-interface thread before the event
// loop starts.
class Application : public QObject {
    Q_OBJECT

public:
    enum class StartResult { Running, Exit };

    Application();
    ~Application() override;

    // The start-up sequence. Exit means the program ends with code 0: another
    // copy runs, or a fatal failure was shown.
    StartResult start();

    // Ends the run: the shutdown sequence, then the event loop.
    void requestExit();
    // The shutdown sequence; runs once per run, whichever path asks first.
    void shutdown();

    // The once-a-second status poll, a ticker job of the local engine; true
    // while the engine has work. Thread: the request runner's thread.
    bool pollStatus();

    FloatingWindow& window() { return *m_window; }

private:
    // The windows, the file choosers and the tray icon.
    void hideAll();
    bool takeSingleInstanceLock();
    // In a second start: asks the running copy to show its window.
    void showRunningCopy();
    void mapPorts();
    // The categories and their folders as the preferences hold them, to the
    // sorter.
    void applyCategories();
    void startSchedules();
    // The limited speeds on or off by hand, from a menu or the downloads
    // window, and shown by both.
    void switchSpeedLimited(bool limited);
    void showSpeedLimited();
    // The port the user chose for `key`, or 0 when the program chooses.
    std::uint16_t chosenPort(Preference key) const;
    void showAbout();
    // Prepares this computer's engine and starts it. False after a fatal
    // failure was shown.
    bool startEngine();
    void activateFrontEnd();
    void addTrayIcon();
    void onMenuCommand(MenuCommand command);
    // Takes paths from vexel-open from right after the instance lock.
    void startHandOverReceiver();
    void onHandOverRecord(const HandOverReceiver::Record& record);
    // The one place the services meet the preferences: the desktop's store
    // and what reacts to a changed value. The engine's store joins once the
    // engine is prepared.
    void connectPreferences();
    void openSettings();
    void useTipsCommand();
    void setThreadLanguage();
    // The downloads window's host, which serves the actions of download
    // notifications, and what the window asks of the program.
    void connectDownloadsWindow();
    // Copied links offered in a notification, while the setting is on.
    void startClipboardWatch();
    // The engines of other machines the user keeps, started beside this
    // computer's.
    void startEngineManager();
    // After the list changed: the engines of other machines anew, and the
    // local engine's notices named while there are any.
    void reloadEngines();
    // Each status poll's numbers, taken at `when`: into the speed history and
    // the tooltip.
    void onGlobalStatus(const GlobalStatus& status, SpeedSampler::Clock::time_point when);
    void showLocalSpeed(const std::string& text);
    // The local engine's state in the window and the engine list.
    void showLocalEngineOnline(bool online);

    std::unique_ptr<InstanceLock> m_instanceLock;
    // Made once the paths are known; read once, then kept and written through.
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<XdgDesktopIntegration> m_integration;
    std::unique_ptr<DesktopPreferenceStore> m_desktopPreferences;
    std::unique_ptr<EnginePreferenceStore> m_enginePreferences;
    UpnpMapper m_upnp;
    AppPaths m_paths;
    ProgramFolders m_folders{m_paths};
    // Written by the user-interface thread, read by the status poll.
    std::atomic<bool> m_autoShutdown{false};
    std::uint32_t m_listenPort = 4388;
    std::uint32_t m_dhtListenPort = 5800;
    int m_upnpStatus = -5;
    LogindShutdownWatch m_shutdownWatch;
    // Held while sleep prevention is on.
    std::unique_ptr<LogindSleepInhibitor> m_sleepInhibitor;
    // The developer mode this run started with: the log and the engine's
    // configuration keep it until the next start.
    bool m_developerMode = false;
    // This computer's engine answered once this run: its next coming online
    // is a restart.
    bool m_localEngineSeen = false;
    bool m_shutdownDone = false;
    std::unique_ptr<FloatingWindow> m_window;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<ClipboardOffer> m_clipboardOffer;
    std::unique_ptr<QtUserPrompt> m_prompt;
    std::unique_ptr<LogindPowerControl> m_power;
    std::unique_ptr<StatusPoll> m_statusPoll;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<EngineProfileStore> m_engineProfiles;
    // Its schedulers are jobs of the engines' runners: it goes after this
    // computer's engine and the registry's engines.
    std::unique_ptr<ScheduleService> m_schedules;
    // The engines of other machines and which engine is current; goes after
    // the manager that shows them.
    std::unique_ptr<EngineRegistry> m_registry;
    std::unique_ptr<LinkRouter> m_links;
    // Stopped before the request runner: its engines' threads post to this
    // thread.
    std::unique_ptr<EngineManager> m_engines;
    // Finished and failed downloads; outlives the request runner and the
    // downloads window, whose threads use it.
    DownloadHistory m_history;
    // Used by the runner's and the events' threads; goes after them.
    CategorySorter m_categorySorter{m_history};
    // Its threads are joined before the objects they use go.
    std::unique_ptr<LocalEngine> m_localEngine;
    // Its window opens when no web front-end is installed; the window's
    // refresh thread uses the local engine's client, so it goes before it.
    std::unique_ptr<DownloadsWindowHost> m_downloads;
    // One non-modal chooser per download waiting for the user's pick.
    std::unique_ptr<FileChoosers> m_fileChoosers;
    // Last: it is destroyed first, so its thread ends before what it posts to.
    std::unique_ptr<HandOverReceiver> m_handOver;
};

}  // namespace vexel
