// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include "app/ScheduleService.h"
#include "base/Logger.h"
#include "base/SystemInfo.h"
#include "base/Translator.h"
#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"
#include "core/downloads/DownloadEvents.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/engine/EngineProcess.h"
#include "core/engine/EngineRegistry.h"
#include "core/engine/LocalEngine.h"
#include "core/handover/HandOverClient.h"
#include "core/handover/HandOverReceiver.h"
#include "core/settings/DesktopPreferenceStore.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/EngineProfileStore.h"
#include "core/settings/Preferences.h"
#include "core/status/SpeedSampler.h"
#include "core/status/StatusPoll.h"
#include "gui/AboutDialog.h"
#include "gui/ClipboardOffer.h"
#include "gui/DownloadsWindow.h"
#include "gui/DownloadsWindowHost.h"
#include "gui/EngineManager.h"
#include "gui/FileChoosers.h"
#include "gui/FloatingWindow.h"
#include "gui/IntroDialog.h"
#include "gui/LinkRouter.h"
#include "gui/MessageBox.h"
#include "gui/NativeWayland.h"
#include "gui/OpenProjectPage.h"
#include "gui/QtUserPrompt.h"
#include "gui/SettingsCommand.h"
#include "gui/TrayIcon.h"
#include "gui/UiThread.h"
#include "platform/FrontEnd.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramLookup.h"
#include "platform/RuntimeDir.h"
#include "platform/UserPrompt.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/dbus/LogindPowerControl.h"
#include "platform/dbus/LogindShutdownWatch.h"
#include "platform/dbus/LogindSleepInhibitor.h"
#include "platform/linux/DesktopSecretStore.h"
#include "platform/linux/XdgDesktopIntegration.h"

namespace vexel {

namespace {

// The no-tray notice stays a while: it says where the program is.
constexpr int kNoTrayNoticeMs = 15000;

// Start-up and the preferences observer both build the pair here, so changing one of the two
// numbers hands the history both again, the other as it stands.
HistoryRetention historyRetention(const Preferences& preferences) {
    return {preferences.number(Preference::HistoryKeepDays),
            preferences.number(Preference::HistoryKeepEntries)};
}

}  // namespace

// The initialisers run in the order the members are declared in the header, whatever the order
// here. The window comes first, the notifier before the prompt that takes it, and the registry and
// prompt before the link router. The callbacks read members such as m_localEngine only when
// called. That one stays null until startEngine(), so the status poll must not run earlier.
Application::Application()
    : m_window(std::make_unique<FloatingWindow>()),
      m_tray(std::make_unique<TrayIcon>()),
      m_notifier(std::make_unique<DesktopNotifier>([this](const QString& text, int timeoutMs) {
          m_tray->icon().showMessage(QStringLiteral("Vexel"), text, QSystemTrayIcon::NoIcon,
                                     timeoutMs);
      })),
      m_prompt(std::make_unique<QtUserPrompt>(m_window.get(), *m_notifier)),
      m_power(std::make_unique<LogindPowerControl>()),
      m_statusPoll(std::make_unique<StatusPoll>(
          [this] { return m_localEngine->session().rpc().getGlobalStat(); }, *m_power,
          m_autoShutdown, postedTo(this, [this](const std::string& text) { showLocalSpeed(text); }),
          [post = postedTo(this,
                           [this](GlobalStatus status, SpeedSampler::Clock::time_point when) {
                               onGlobalStatus(status, when);
                           })](const GlobalStatus& status) {
              // The time is taken at the poll, so the queue's delay does not
              // stretch the graph.
              post(status, SpeedSampler::Clock::now());
          })),
      m_registry(std::make_unique<EngineRegistry>(*m_prompt)),
      m_links(std::make_unique<LinkRouter>(m_paths.iniPath, *m_registry, *m_prompt)),
      m_fileChoosers(
          std::make_unique<FileChoosers>([this](const std::string& gid, std::vector<int> indexes) {
              m_registry->pushRequest(ChooseFiles{gid, std::move(indexes)});
          })) {
    FloatingWindow* window = m_window.get();
    connect(window, &FloatingWindow::frontEndRequested, this, &Application::activateFrontEnd);
    connect(window, &FloatingWindow::commandChosen, this, &Application::onMenuCommand);
    connect(window, &FloatingWindow::aboutRequested, this, &Application::showAbout);
    connect(window, &FloatingWindow::closeRequested, this, &Application::requestExit);
    connect(window, &FloatingWindow::linksDropped, this, [this](const QStringList& lines) {
        m_links->addDropped(lines, LinkRouter::Target::Current);
    });
    // m_engines is still null here and is made by startEngineManager(). The lambda reads the
    // member when the signal arrives, which is why the connection can be made this early.
    connect(window, &FloatingWindow::engineChosen, this,
            [this](int index) { m_engines->switchTo(index); });
    // The tray has no menu or front-end handling of its own: both signals end in the code that
    // serves the floating window.
    connect(m_tray.get(), &TrayIcon::frontEndRequested, this, &Application::activateFrontEnd);
    connect(m_tray.get(), &TrayIcon::menuRequested, window, &FloatingWindow::showMenu);
    // The function itself is passed, not its result, so the answer is not fixed at construction. A
    // tray can appear later in the run.
    window->setHideAllowed(&TrayIcon::trayAvailable);
    // Needs m_notifier and m_links, so it comes after the initialisers. It must stay in the
    // constructor, because hideAll() uses m_downloads without a null check.
    connectDownloadsWindow();
}

// Defined here because the header only forward-declares most of the owned types, and unique_ptr
// needs the complete type to delete its object. Members go in reverse order of declaration, so
// moving one in the header changes the teardown.
Application::~Application() = default;

// Each step leans on earlier ones: the lock comes before any file is opened, the folders before
// the preferences, the preferences before the log and the ports, and the ports before the engine.
// Check what a step reads before moving it.
Application::StartResult Application::start() {
    if (!takeSingleInstanceLock()) {
        showRunningCopy();
        return StartResult::Exit;
    }
    // Records that arrive during start-up are queued calls to this thread and wait until an event
    // loop turns.
    startHandOverReceiver();
    if (!m_folders.choose()) {
        return StartResult::Exit;
    }
    // Read once, after the old folder's files were moved over.
    m_preferences = std::make_unique<Preferences>(m_paths.iniPath);
    // The user's own choice over the desktop's, before any window shows a text.
    if (const std::string& language = m_preferences->text(Preference::Language);
        !language.empty()) {
        // An empty preference skips this and leaves the translator with the language it already
        // has.
        Translator::global().loadLanguage(m_paths.exeDir, language);
    }
    // Needs the preferences, and comes before startEngine(), which copies m_paths.downloadDir into
    // the engine's configuration.
    m_folders.chooseDownloadDir(*m_preferences);
    // The observer is registered before most services exist, so it checks the late ones for null.
    // Values already stored do not pass through it; the steps below apply them one by one.
    connectPreferences();
    const Preferences& preferences = *m_preferences;
    m_developerMode = preferences.flag(Preference::DeveloperMode);
    Logger::global().init(m_paths.stateDir, "vexel_log", m_developerMode);
    logLine("=====================Vexel Start Running============================");
    // The folders were chosen before the log could be opened, as the log lives in one of them, so
    // a move is reported only now.
    m_folders.logFolderMove();
    // Set ahead of open(), so the history knows its limits by the time its file is opened.
    m_history.setRetention(historyRetention(preferences));
    m_prompt->setDownloadNotices(preferences.flag(Preference::DownloadNotices));
    m_history.open(m_paths.stateDir + "/history.sqlite");
    logProgramInformation();
    // Must come before addTrayIcon(), which forces the window to stay shown when there is no tray.
    // The other way round, a preference that is off would undo that.
    m_window->setStaysShown(preferences.flag(Preference::ShowFloatingWindow));
    // Settles m_listenPort and m_dhtListenPort, which startEngine() copies into the engine's
    // configuration. Run later, it would leave the engine on the old numbers.
    mapPorts();
    addTrayIcon();
    m_window->placeOnScreen(preferences);
    // m_localEngine is still null at this point, so this can only raise an installed web
    // front-end. The program's own downloads list does not open from here.
    if (preferences.flag(Preference::StartFrontEnd)) {
        activateFrontEnd();
    }
    if (!startEngine()) {
        return StartResult::Exit;
    }
    // Made even when the preference is off, so that the observer has an object to switch when the
    // user turns it on during the run.
    m_sleepInhibitor = std::make_unique<LogindSleepInhibitor>();
    if (preferences.flag(Preference::PreventSleep)) {
        m_sleepInhibitor->acquire();
    }
    // After this computer's services: should the process run out of threads,
    // engines of other machines go without, not the program.
    startEngineManager();
    setThreadLanguage();
    startClipboardWatch();
    // The desktop session is ending: the same sequence as an exit, before the
    // session manager takes the program down.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { shutdown(); });
    // The machine powering off ends the program the same way. The system bus
    // is reached once the window is up.
    QTimer::singleShot(0, this, [this] {
        // This route goes through requestExit() and so closes open dialogs and quits the loop,
        // while the end of a desktop session calls shutdown() directly and leaves the quitting to
        // the session.
        connect(&m_shutdownWatch, &LogindShutdownWatch::shutdownAhead, this,
                &Application::requestExit);
        m_shutdownWatch.start();
    });
    return StartResult::Running;
}

// Repeats itself until no modal widget is left. With two dialogs stacked, the first call rejects
// the inner one, the call 50 ms later rejects the outer one, and the third goes on to the exit.
// Later requests do no harm, since shutdown() does its work once.
void Application::requestExit() {
    // A box or dialog may be open, and a request runner may be waiting for
    // its answer: joining the runner from inside that box's loop would wait
    // for ever. Close it first and exit once its loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // reject() makes the dialog's exec() return as if the user had cancelled. A modal widget
        // that is no QDialog has no such call and is just closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // This call may itself be running inside the dialog's nested loop, so it returns to let
        // that loop unwind and tries again from a timer.
        QTimer::singleShot(50, this, &Application::requestExit);
        return;
    }
    // What the user sees goes at once; ending the engine takes a second more.
    // One pass of the event loop lets the display and the tray hear of it.
    hideAll();
    // The order inside matters: shutdown() still works with the window, the preferences and the
    // engine, and quit() then ends the event loop.
    QTimer::singleShot(0, this, [this] {
        shutdown();
        QCoreApplication::quit();
    });
}

// Runs twice on an ordinary exit, first from requestExit() and then from shutdown(), so each step
// here must bear being repeated.
void Application::hideAll() {
    m_window->hide();
    // A hidden downloads list asks the engine nothing more.
    if (DownloadsWindow* downloads = m_downloads->madeWindow()) {
        downloads->hide();
    }
    m_fileChoosers->closeAll();
    m_tray->remove();
}

void Application::shutdown() {
    if (m_shutdownDone) {
        return;
    }
    // Set before the work starts, so a second request that arrives while the steps below run
    // returns at once.
    m_shutdownDone = true;
    hideAll();
    terminateFrontEnd();
    // On Wayland the program never learns where its window is; the position
    // stored under X11 is kept for the next X11 run.
    if (m_preferences && !runsNativelyOnWayland()) {
        m_preferences->change(
            {{Preference::WindowTop, m_window->y()}, {Preference::WindowLeft, m_window->x()}});
    }
    m_upnp.deletePortMapping();
    // Links still waiting for an engine of another machine are not kept.
    if (m_registry) {
        m_registry->stop();
    }
    // Null when start-up ended before startEngine(). The object is only shut down here and not
    // deleted, so pointers to its session and client stay valid until the members are destroyed.
    if (m_localEngine) {
        m_localEngine->shutdown();
    }
    logLine("Vexel: exit");
}

bool Application::takeSingleInstanceLock() {
    const std::string folder = runtimeDir();
    if (folder.empty()) {
        // Without a private folder there is nowhere safe to lock; run anyway.
        return true;
    }
    // Kept in a member so that the lock object lives as long as the program object. As a local
    // variable it would be gone when this function returns.
    m_instanceLock = std::make_unique<InstanceLock>(folder + "/vexel.lock");
    return m_instanceLock->tryAcquire();
}

void Application::showRunningCopy() {
    // The running copy shows its window; a web front-end, when installed, is
    // raised as well.
    HandOverClient(HandOverReceiver::defaultSocketPath()).showWindow();
    // In this second process m_localEngine is null, so the call raises an installed web front-end
    // or does nothing.
    activateFrontEnd();
}

// A preference outside the accepted range comes back as 0 and leaves the header's default in
// place. With 6000 chosen for listening and nothing for DHT, the engine gets 6000 and 5800, unless
// the mapper reports other ports.
void Application::mapPorts() {
    const std::uint16_t listenPort = chosenPort(Preference::ListenPort);
    const std::uint16_t dhtListenPort = chosenPort(Preference::DhtListenPort);
    if (listenPort != 0) {
        m_listenPort = listenPort;
    }
    if (dhtListenPort != 0) {
        m_dhtListenPort = dhtListenPort;
    }
    m_upnpStatus = UpnpMapper::kSwitchedOff;
    if (!m_preferences->flag(Preference::Upnp)) {
        logLine("UPNP info(OnInitDialog): upnp is off");
        return;
    }
    // The mapper gets the raw choices, where 0 means that the user chose none, and not the
    // defaults held in the members.
    m_upnp.setWantedPorts(listenPort, dhtListenPort);
    m_upnpStatus = m_upnp.initUpnp();
    // The mapped ports are taken as a pair. If the mapper reports only one of them, both members
    // keep the values set above.
    if (m_upnp.listenPort() && m_upnp.dhtListenPort()) {
        m_listenPort = *m_upnp.listenPort();
        m_dhtListenPort = *m_upnp.dhtListenPort();
    }
}

// The range is checked on the int, before the cast. A stored 70000 would otherwise wrap to 4464
// and look like a valid port; here it gives 0, as 80 does, while 6000 passes unchanged.
std::uint16_t Application::chosenPort(Preference key) const {
    const int port = m_preferences->number(key);
    // Ports below 1024 need root; a hand-edited value there is not taken.
    return port >= kFirstUserPort && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

// Creates the engine object, wires up whatever listens to it or feeds it, and starts it last.
// Handlers added after start() could miss the first reports.
bool Application::startEngine() {
    const EngineConfigInput config{m_paths.confPath,
                                   m_paths.stateDir,
                                   m_paths.engineLogPath,
                                   m_paths.downloadDir,
                                   static_cast<int>(m_listenPort),
                                   static_cast<int>(m_dhtListenPort),
                                   m_developerMode};
    m_localEngine = std::make_unique<LocalEngine>(
        *m_prompt, config,
        LocalEngine::Paths{findProgram(EngineProcess::kEngineName, m_paths.exePath),
                           m_paths.stateDir + "/aria2-console.log"});
    m_downloads->setEngine(m_localEngine->session().rpc(), m_paths);
    // Links go to this computer's engine until another one is current.
    m_registry->setLocal(&m_localEngine->session());
    m_localEngine->prepare();
    // prepare() may settle on another folder than the one put into the configuration, so the path
    // is read back. The check below, the category folders, the settings and the open-folder
    // command all use this value.
    m_paths.downloadDir = m_localEngine->downloadDir();
    m_folders.checkDownloadDir(*m_prompt);
    m_localEngine->setOnlineHandler(
        postedTo(this, [this](bool online) { showLocalEngineOnline(online); }));
    EngineSession& session = m_localEngine->session();
    // The ticker calls this on the request runner's thread, not on the thread that sets it.
    session.ticker().setStatusPoll([this] { return pollStatus(); });
    session.downloadEvents().setHistory(&m_history);
    session.downloadEvents().setCategorySorter(&m_categorySorter);
    session.runner()->setCategorySorter(&m_categorySorter);
    // Has to follow the read-back of the download folder, because the category folders are built
    // from it.
    applyCategories();
    m_schedules = std::make_unique<ScheduleService>(*m_preferences, m_history, m_paths.stateDir);
    m_schedules->attach(*m_localEngine);
    session.runner()->setChooseFiles(m_preferences->flag(Preference::ChooseFiles));
    m_enginePreferences =
        std::make_unique<EnginePreferenceStore>(session.rpc(), m_paths.confPath, *m_preferences);
    // From here on, preferences that belong to the engine have a store behind them. The
    // preferences get a bare pointer, and the member keeps the object alive.
    m_preferences->setStore(PreferenceHome::Engine, m_enginePreferences.get());
    m_schedules->holdLimits(*m_enginePreferences);
    session.runner()->setFileChoiceHandler(
        postedTo(this, [this](const FileChoice& choice) { m_fileChoosers->show(choice); }));
    // The failure is shown here, so start() only has to return Exit and says nothing more.
    if (!m_localEngine->start()) {
        showMessageBox(nullptr, translate("initial_rpc_failed"), translate("error"),
                       MessageIcon::Error);
        return false;
    }
    startSchedules();
    return true;
}

// Replaces the sorter's whole set each time. Both the category list and the sorting switch go in
// together, so a change to either one calls this.
void Application::applyCategories() {
    const Preferences& preferences = *m_preferences;
    m_categorySorter.setCategories(
        CategoryList::fromText(preferences.text(Preference::Categories)),
        CategoryFolders(m_paths.downloadDir, preferences.flag(Preference::SortByCategory),
                        m_folders.home()));
}

// Only writes the preference. The observer then calls showSpeedLimited() and tells the schedules,
// so a change made elsewhere, such as in the settings, takes the same path and the views agree
// with the stored value.
void Application::switchSpeedLimited(bool limited) {
    m_preferences->change({{Preference::SpeedLimited, limited}});
}

void Application::showSpeedLimited() {
    const bool limited = m_preferences->flag(Preference::SpeedLimited);
    m_window->setSpeedLimited(limited);
    m_downloads->setSpeedLimited(limited);
}

void Application::startSchedules() {
    // Connected before the service starts, so its first note reaches the window. The bool is
    // ignored because the limited state is shown from the preference.
    connect(m_schedules.get(), &ScheduleService::stateChanged, this,
            [this](bool, const QString& note) { m_window->setScheduleNote(note); });
    // The observer reports changes only, so the value stored by an earlier run has to be shown
    // once by hand.
    showSpeedLimited();
    m_schedules->start();
}

void Application::activateFrontEnd() {
    // Also runs before the paths are formed, in a second copy of the program.
    if (vexel::activateFrontEnd(currentExecutablePath())) {
        return;
    }
    // No front-end installed: the own downloads list, once the engine runs.
    if (!m_localEngine) {
        return;
    }
    // The list shows live speeds: the status poll resumes with it.
    m_localEngine->session().wake();
    m_downloads->window().showAndRaise();
}

void Application::connectDownloadsWindow() {
    m_downloads = std::make_unique<DownloadsWindowHost>(*m_notifier, m_history);
    connect(m_notifier.get(), &DesktopNotifier::downloadsWindowRequested, this,
            &Application::activateFrontEnd);
    // The downloads window lists this computer's engine: what is added there
    // goes to it, whichever engine the floating window shows.
    connect(m_downloads.get(), &DownloadsWindowHost::addRequested, this,
            [this](const QStringList& lines) {
                // The downloads list is passed as the parent, so the question belongs to the
                // window it was asked from.
                m_links->ask(lines, LinkRouter::Target::Local, m_downloads->madeWindow());
            });
    connect(m_downloads.get(), &DownloadsWindowHost::linksDropped, this,
            [this](const QStringList& lines) {
                m_links->addDropped(lines, LinkRouter::Target::Local);
            });
    connect(m_downloads.get(), &DownloadsWindowHost::speedLimitToggled, this,
            &Application::switchSpeedLimited);
    connect(m_downloads.get(), &DownloadsWindowHost::startAtRequested, this,
            [this](const QStringList& gids, qint64 when) {
                for (const QString& gid : gids) {
                    m_schedules->startAt(gid.toStdString(), static_cast<std::time_t>(when));
                }
            });
}

void Application::showLocalEngineOnline(bool online) {
    m_window->showEngineOffline(!online);
    // The first time online, exchange() returns false and sets the flag, so nothing is restarted.
    // After a drop, the next online report gets true and the schedules are told. Testing online
    // first keeps an offline report from setting the flag.
    if (online && std::exchange(m_localEngineSeen, true) && m_schedules) {
        m_schedules->engineRestarted();
    }
    if (m_engines) {
        m_engines->setLocalOnline(online);
    }
}

void Application::startEngineManager() {
    // Done before reloadEngines() fills the registry, so the schedules know the registry before
    // the first remote engine is loaded.
    m_schedules->attachRemotes(*m_registry);
    m_secrets = std::make_unique<DesktopSecretStore>(m_paths.configDir);
    // Takes the secret store by reference, so m_secrets must be made first and outlive it; the
    // order in the header sees to that.
    m_engineProfiles = std::make_unique<EngineProfileStore>(m_paths.configDir, *m_secrets);
    m_engines =
        std::make_unique<EngineManager>(*m_engineProfiles, *m_registry, *m_prompt, *m_window);
    reloadEngines();
}

void Application::reloadEngines() {
    m_engines->load();
    // With no remote engine the count is 0 and notices go without an engine name, as there is
    // nothing to tell apart.
    m_localEngine->session().prompt().setNamed(m_registry->remoteCount() > 0);
}

void Application::startClipboardWatch() {
    // Made even when watching is off, so the observer can enable it later without a restart.
    m_clipboardOffer = std::make_unique<ClipboardOffer>(
        *m_notifier, *m_prompt, m_links->sink(LinkRouter::Target::Current),
        [this] { return m_links->currentOnline(); });
    m_clipboardOffer->setEnabled(m_preferences->flag(Preference::WatchClipboard));
}

void Application::addTrayIcon() {
    if (m_tray->addTrayIcon()) {
        return;
    }
    // Stock GNOME has no tray. Start-up goes on, and the window stays on
    // screen so the program can be reached; a tray that starts later still
    // gets the icon.
    logLine("tray info(addTrayIcon): the desktop has no tray; the floating window stays shown");
    // Changes the window for this run only. The stored preference is left alone and applies again
    // at the next start.
    m_window->setStaysShown(true);
    m_notifier->notify(QString::fromStdString(translate("no_tray_notice")), kNoTrayNoticeMs);
}

// Touches no widget, because it runs off the user-interface thread. Its results come back as
// posted calls to showLocalSpeed() and onGlobalStatus().
bool Application::pollStatus() {
    return m_statusPoll->pollStatus();
}

void Application::onGlobalStatus(const GlobalStatus& status, SpeedSampler::Clock::time_point when) {
    m_downloads->addSpeedSample(status, when);
    m_window->setActiveDownloads(status.numActive);
    if (m_engines) {
        m_engines->showLocalTotals(status);
    }
}

void Application::showLocalSpeed(const std::string& text) {
    // The manager is made after the engine starts. A text that comes before that is dropped, and
    // the next poll brings a fresh one.
    if (m_engines) {
        m_engines->showLocalSpeed(text);
    }
}

void Application::onMenuCommand(MenuCommand command) {
    switch (command) {
        case MenuCommand::ShowDownloads:
            activateFrontEnd();
            break;
        case MenuCommand::AddDownload:
            // The empty list means that no links are known yet. Links dropped on the window go
            // through addDropped() instead.
            m_links->ask({}, LinkRouter::Target::Current, m_window.get());
            break;
        case MenuCommand::OpenFolder:
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(m_paths.downloadDir)));
            break;
        case MenuCommand::ResourceNav:
            openProjectPage(ProjectPage::ResourceNavigation);
            break;
        case MenuCommand::Config:
            openSettings();
            break;
        case MenuCommand::ShowHideWindow:
            m_window->toggleShown(*m_preferences);
            break;
        case MenuCommand::UseTips:
            useTipsCommand();
            break;
        case MenuCommand::Exit:
            requestExit();
            break;
        case MenuCommand::ToggleSpeedLimit:
            switchSpeedLimited(!m_preferences->flag(Preference::SpeedLimited));
            break;
        case MenuCommand::SwitchEngine:
            // Comes as the window's engineChosen.
            break;
    }
}

void Application::startHandOverReceiver() {
    // The inner lambda holds its own copy of the record, since the reference belongs to the
    // receiver's callback, which has returned by the time the queued call runs.
    m_handOver = std::make_unique<HandOverReceiver>(
        HandOverReceiver::defaultSocketPath(), [this](const HandOverReceiver::Record& record) {
            // Thread: the receiver's thread; the record is taken on the UI thread.
            QMetaObject::invokeMethod(
                this, [this, record] { onHandOverRecord(record); }, Qt::QueuedConnection);
        });
    m_handOver->start();
}

void Application::onHandOverRecord(const HandOverReceiver::Record& record) {
    if (record.kind == HandOverKind::ShowWindow) {
        logLine("window info(showRunningCopy): the program was started again; showing its window");
        m_window->showAndRaise(*m_preferences);
        return;
    }
    m_links->takeHandOver(record);
}

void Application::connectPreferences() {
    m_integration = std::make_unique<XdgDesktopIntegration>(m_paths.exePath, *m_prompt);
    m_desktopPreferences = std::make_unique<DesktopPreferenceStore>(*m_integration);
    m_preferences->setStore(PreferenceHome::Desktop, m_desktopPreferences.get());
    // The set names the changed keys only; the values are read from m_preferences, which already
    // holds the new ones.
    m_preferences->observe([this](const PreferenceSet& changed) {
        const Preferences& now = *m_preferences;
        if (changed.contains(Preference::AutoShutdown)) {
            // The status poll reads this atomic copy from its own thread and so does not have to
            // touch the preferences.
            m_autoShutdown = now.flag(Preference::AutoShutdown);
        }
        if (changed.contains(Preference::PreventSleep) && m_sleepInhibitor) {
            const bool on = now.flag(Preference::PreventSleep);
            // The set does not carry the old value, but a flag that changed must have been the
            // opposite. Switching on therefore passes false, true.
            applySleepPrevention(!on, on, *m_sleepInhibitor);
        }
        if (changed.contains(Preference::HistoryKeepDays) ||
            changed.contains(Preference::HistoryKeepEntries)) {
            m_history.setRetention(historyRetention(now));
        }
        if (changed.contains(Preference::DownloadNotices)) {
            m_prompt->setDownloadNotices(now.flag(Preference::DownloadNotices));
        }
        if (changed.contains(Preference::WatchClipboard) && m_clipboardOffer) {
            m_clipboardOffer->setEnabled(now.flag(Preference::WatchClipboard));
        }
        if (changed.contains(Preference::Categories) ||
            changed.contains(Preference::SortByCategory)) {
            applyCategories();
        }
        if (changed.contains(Preference::SpeedLimited)) {
            showSpeedLimited();
        }
        if (m_schedules) {
            m_schedules->preferencesChanged(changed);
        }
        // Null until startEngine() has made the engine. A change before then is not lost, because
        // startEngine() reads the preference itself.
        RequestRunner* runner = m_localEngine ? m_localEngine->session().runner() : nullptr;
        if (changed.contains(Preference::ChooseFiles) && runner != nullptr) {
            runner->setChooseFiles(now.flag(Preference::ChooseFiles));
        }
    });
}

// Dereferences the stores, the engine and the profile store without checks, so it may be reached
// only after start() has got through startEngineManager().
void Application::openSettings() {
    SettingsCommand command(SettingsContext{*m_preferences,
                                            *m_enginePreferences,
                                            *m_desktopPreferences,
                                            *m_prompt,
                                            m_localEngine->secret(),
                                            m_upnpStatus,
                                            m_window.get(),
                                            {},
                                            m_engineProfiles.get(),
                                            m_paths.stateDir,
                                            m_paths.downloadDir,
                                            m_folders.home()});
    // A copy from before the dialog, to compare with afterwards. Reloading sets up the remote
    // engines anew, so it is done only if the settings were accepted and the list really differs.
    const EngineProfileList engines = m_engineProfiles->list();
    if (command.openSettings() && m_engineProfiles->list() != engines) {
        reloadEngines();
    }
    // Changed limits or options show in the next poll.
    m_localEngine->session().wake();
}

void Application::useTipsCommand() {
    IntroDialog introDialog(currentLanguage(), m_window.get());
    introDialog.setDeveloperModeValue(m_preferences->flag(Preference::DeveloperMode) ? 1 : 0);
    introDialog.exec();
    // Written however the dialog was closed, even when requestExit() rejects it. The running log
    // and engine keep the mode they started with.
    m_preferences->change({{Preference::DeveloperMode, introDialog.developerModeValue() != 0}});
}

void Application::showAbout() {
    AboutDialog dialog(m_window.get());
    dialog.exec();
}

void Application::setThreadLanguage() {
    // Sets the locale that default-constructed QLocale objects use from now on, so it follows the
    // loading of the language. Every language but Chinese gets the United States formats.
    QLocale::setDefault(currentLanguage() == Language::Chinese
                            ? QLocale(QLocale::Chinese, QLocale::China)
                            : QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace vexel
