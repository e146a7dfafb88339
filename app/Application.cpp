// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "base/Logger.h"
#include "base/SystemInfo.h"
#include "base/Translator.h"
#include "core/downloads/BatchSubmission.h"
#include "core/downloads/ChosenFolders.h"
#include "core/downloads/LinkBatch.h"
#include "core/downloads/LinkPassword.h"
#include "core/downloads/Worker.h"
#include "core/engine/EngineConfig.h"
#include "core/engine/EnginePortCheck.h"
#include "core/engine/EngineProcess.h"
#include "core/engine/EngineSupervisor.h"
#include "core/engine/FolderMigration.h"
#include "core/engine/NamedEnginePrompt.h"
#include "core/handover/HandOverClient.h"
#include "core/handover/HandOverReceiver.h"
#include "core/rpc/NotificationListener.h"
#include "core/settings/DesktopPreferenceStore.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/EngineProfileStore.h"
#include "core/settings/Preferences.h"
#include "core/status/SpeedSampler.h"
#include "core/status/StatusPoll.h"
#include "core/status/WindowGeometry.h"
#include "gui/AboutDialog.h"
#include "gui/AddDownloadDialog.h"
#include "gui/ClipboardWatch.h"
#include "gui/DownloadsWindow.h"
#include "gui/EngineManager.h"
#include "gui/FileChooserDialog.h"
#include "gui/FloatingWindow.h"
#include "gui/IntroDialog.h"
#include "gui/MessageBox.h"
#include "gui/NativeWayland.h"
#include "gui/OpenProjectPage.h"
#include "gui/QtUserPrompt.h"
#include "gui/SettingsCommand.h"
#include "gui/TrayIcon.h"
#include "platform/FrontEnd.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramLookup.h"
#include "platform/RuntimeDir.h"
#include "platform/UserPrompt.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/dbus/FileManager.h"
#include "platform/dbus/LogindPowerControl.h"
#include "platform/dbus/LogindSleepInhibitor.h"
#include "platform/linux/DesktopSecretStore.h"
#include "platform/linux/ListeningProcess.h"
#include "platform/linux/XdgDesktopIntegration.h"

namespace vexel {

namespace {

// The no-tray notice stays a while: it says where the program is.
constexpr int kNoTrayNoticeMs = 15000;
// Notices about the engine itself stay as long.
constexpr int kEngineNoticeMs = 15000;
// Long enough to read a link and decide.
constexpr int kLinkOfferMs = 20000;
// How long an engine of an earlier run, or one asked to end, may take to end.
constexpr auto kEngineEndLimit = std::chrono::seconds(5);

std::string engineEventsUrl(int port) {
    return "ws://127.0.0.1:" + std::to_string(port) + "/jsonrpc";
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace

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
          [this] { return m_rpc.getGlobalStat(); }, *m_power, m_autoShutdown,
          [this](const std::string& text) {
              QMetaObject::invokeMethod(
                  this,
                  [this, text] {
                      if (m_engines) {
                          m_engines->showLocalSpeed(text);
                      }
                  },
                  Qt::QueuedConnection);
          },
          [this](const GlobalStatus& status) { onGlobalStatus(status); })) {
    FloatingWindow* window = m_window.get();
    connect(window, &FloatingWindow::frontEndRequested, this, &Application::activateFrontEnd);
    connect(window, &FloatingWindow::commandChosen, this, &Application::onMenuCommand);
    connect(window, &FloatingWindow::aboutRequested, this, &Application::showAbout);
    connect(window, &FloatingWindow::closeRequested, this, &Application::requestExit);
    connect(window, &FloatingWindow::linksDropped, this, &Application::addDroppedLinks);
    connect(window, &FloatingWindow::engineChosen, this,
            [this](int index) { m_engines->switchTo(index); });
    connect(m_tray.get(), &TrayIcon::frontEndRequested, this, &Application::activateFrontEnd);
    connect(m_tray.get(), &TrayIcon::menuRequested, window, &FloatingWindow::showMenu);
    window->setHideAllowed(&TrayIcon::trayAvailable);
    connectNotificationActions();
}

Application::~Application() = default;

Application::StartResult Application::start() {
    if (!takeSingleInstanceLock()) {
        showRunningCopy();
        return StartResult::Exit;
    }
    startHandOverReceiver();
    if (!choosePaths()) {
        return StartResult::Exit;
    }
    connectPreferences();
    const Preferences& preferences = *m_preferences;
    m_developerMode = preferences.flag(Preference::DeveloperMode);
    Logger::global().init(m_paths.stateDir, "vexel_log", m_developerMode);
    logLine("=====================Vexel Start Running============================");
    logFolderMove();
    m_history.open(m_paths.stateDir + "/history.sqlite");
    logProgramInformation();
    m_window->setStaysShown(preferences.flag(Preference::ShowFloatingWindow));
    mapPorts();
    addTrayIcon();
    placeWindow();
    if (preferences.flag(Preference::StartFrontEnd)) {
        activateFrontEnd();
    }
    if (!startEngine()) {
        return StartResult::Exit;
    }
    m_sleepInhibitor = std::make_unique<LogindSleepInhibitor>();
    if (preferences.flag(Preference::PreventSleep)) {
        m_sleepInhibitor->acquire();
    }
    startNotifyThread();
    startWorker();
    // After this computer's services: should the process run out of threads,
    // engines of other machines go without, not the program.
    startEngineManager();
    setThreadLanguage();
    startClipboardWatch();
    // The desktop session is ending: the same sequence as an exit, before the
    // session manager takes the program down.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { shutdown(); });
    return StartResult::Running;
}

void Application::requestExit() {
    // A box or dialog may be open, and the worker may be waiting for its
    // answer: joining the worker from inside that box's loop would wait for
    // ever. Close it first and exit once its loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QTimer::singleShot(50, this, &Application::requestExit);
        return;
    }
    shutdown();
    QCoreApplication::quit();
}

void Application::shutdown() {
    if (m_shutdownDone) {
        return;
    }
    m_shutdownDone = true;
    terminateFrontEnd();
    // A hidden downloads list asks the engine nothing more.
    if (m_downloads) {
        m_downloads->hide();
    }
    // On Wayland the program never learns where its window is; the position
    // stored under X11 is kept for the next X11 run.
    if (m_preferences && !runsNativelyOnWayland()) {
        m_preferences->change(
            {{Preference::WindowTop, m_window->y()}, {Preference::WindowLeft, m_window->x()}});
    }
    if (m_worker && m_worker->engineOnline()) {
        m_worker->saveEngineOptions();
    }
    m_upnp.deletePortMapping();
    // Closed without a decision: their downloads stay paused in the session.
    for (auto& [gid, chooser] : m_fileChoosers) {
        delete chooser.data();
    }
    m_fileChoosers.clear();
    // Links still waiting for an engine of another machine are not kept.
    if (m_engines) {
        m_engines->stop();
    }
    if (m_worker) {
        // The requests queued before run first; the wait has no limit.
        m_worker->pushRequest(TaskRequest{TaskKind::Exit, {}});
        m_worker->join();
    }
    // Nobody takes engine events any more; stopped first so it does not log
    // the engine closing the connection after the last line.
    if (m_notificationListener) {
        m_notificationListener->stop();
    }
    if (m_supervisor) {
        m_supervisor->expectExit();
        m_rpc.shutdownEngine();
        m_supervisor->stop(kEngineEndLimit);
    }
    m_tray->remove();
    logLine("Vexel: exit");
}

bool Application::choosePaths() {
    m_paths = AppPaths::forExecutable(currentExecutablePath());
    Translator::global().loadLanguage(m_paths.exeDir);
    const std::string home = homeFolder();
    if (!m_paths.chooseFolders(home)) {
        showMessageBox(nullptr, translate("create_config_folder_failed"), translate("error"),
                       MessageIcon::Error);
        return false;
    }
    if (!m_paths.portable && !home.empty()) {
        // Before the settings are read: they may still be in the old folder.
        m_folderMoveLog = migrateOldFolder(home + "/.Vexel", m_paths.configDir, m_paths.stateDir);
    }
    // Read once, after the old folder's files were moved over.
    m_preferences = std::make_unique<Preferences>(m_paths.iniPath);
    m_paths.chooseDownloadDir(m_preferences->text(Preference::DownloadFolder), home);
    return true;
}

void Application::logFolderMove() {
    for (const auto& line : m_folderMoveLog) {
        logLine(line);
    }
    m_folderMoveLog.clear();
}

void Application::checkDownloadDir() {
    if (prepareWritableDirectory(m_paths.downloadDir)) {
        return;
    }
    // The engine would fail every download into it: say where, once a run.
    logLine("Download folder error: cannot write " + m_paths.downloadDir);
    m_prompt->showMessage(translate("download_folder_unwritable") + "\n" + m_paths.downloadDir,
                          translate("error"), MessageIcon::Warning);
}

bool Application::takeSingleInstanceLock() {
    const std::string folder = runtimeDir();
    if (folder.empty()) {
        // Without a private folder there is nowhere safe to lock; run anyway.
        return true;
    }
    m_instanceLock = std::make_unique<InstanceLock>(folder + "/vexel.lock");
    return m_instanceLock->tryAcquire();
}

void Application::showRunningCopy() {
    // The running copy shows its window; a web front-end, when installed, is
    // raised as well.
    HandOverClient(HandOverReceiver::defaultSocketPath()).showWindow();
    activateFrontEnd();
}

void Application::mapPorts() {
    m_upnpStatus = UpnpMapper::kSwitchedOff;
    if (!m_preferences->flag(Preference::Upnp)) {
        logLine("UPNP info(OnInitDialog): upnp is off");
        return;
    }
    m_upnpStatus = m_upnp.initUpnp();
    if (m_upnp.listenPort() && m_upnp.dhtListenPort()) {
        m_listenPort = *m_upnp.listenPort();
        m_dhtListenPort = *m_upnp.dhtListenPort();
    }
}

bool Application::startEngine() {
    m_engineConfig = EngineConfigInput{m_paths.confPath,
                                       m_paths.stateDir,
                                       m_paths.engineLogPath,
                                       m_paths.downloadDir,
                                       static_cast<int>(m_listenPort),
                                       static_cast<int>(m_dhtListenPort),
                                       m_developerMode};
    EngineConfigInput config = m_engineConfig;
    m_rpcSecret = EngineConfig::prepare(config);
    m_paths.downloadDir = config.downloadDir;
    checkDownloadDir();
    if (!m_rpc.initial(m_rpcSecret)) {
        logLine("rpc error: initial vexel rpc client failed");
        showMessageBox(nullptr, translate("error"), translate("error"), MessageIcon::Error);
        return false;
    }
    m_notificationListener = std::make_unique<NotificationListener>(
        m_notifications, engineEventsUrl(RpcClient::kDefaultPort));
    // Named once engines of other machines are kept beside this one.
    m_localPrompt = std::make_unique<NamedEnginePrompt>(
        *m_prompt, translate("engine_this_computer"), NamedEnginePrompt::Files::Here);
    m_localPrompt->setNamed(false);
    m_worker = std::make_unique<Worker>(m_rpc, *m_localPrompt, m_notifications, m_paths.confPath,
                                        m_developerMode);
    // Links handed over at start-up wait until the engine answers as ours.
    m_worker->setEngineOnline(false);
    m_notifications.setOnEvent([this] { m_worker->wake(); });

    EngineSupervisor::Hooks hooks;
    hooks.beforeStart = [this] { prepareEngineStart(); };
    hooks.listening = [this](pid_t) { return m_rpc.waitForEngine(std::chrono::milliseconds(0)); };
    hooks.started = [this](pid_t pid) { onEngineStarted(pid); };
    hooks.exited = [this](const EngineSupervisor::Ending& ending) { onEngineExited(ending); };
    hooks.gaveUp = [this](const std::string& lines) { onEngineGaveUp(lines); };
    m_supervisor = std::make_unique<EngineSupervisor>(
        findProgram(EngineProcess::kEngineName, m_paths.exePath), m_paths.confPath,
        m_paths.stateDir + "/aria2-console.log", std::move(hooks));
    if (m_supervisor->start() != 0) {
        showMessageBox(nullptr, translate("initial_rpc_failed"), translate("error"),
                       MessageIcon::Error);
        return false;
    }
    return true;
}

void Application::prepareEngineStart() {
    const std::uint16_t port = chooseRpcPort();
    EngineConfigInput config = m_engineConfig;
    config.rpcPort = port;
    EngineConfig::prepare(config);
    if (port != m_rpc.port()) {
        m_rpc.setPort(port);
        m_notificationListener->reconnect(engineEventsUrl(port));
    }
}

std::uint16_t Application::chooseRpcPort() {
    const auto current = static_cast<std::uint16_t>(m_rpc.port());
    EnginePortCheck check = checkEnginePort(current, m_paths.confPath, ::getuid());
    if (check.holder == EnginePortCheck::Holder::OurStray) {
        logLine("aria2 info(startEngine): an engine of an earlier run holds port " +
                std::to_string(current) + " (pid " + std::to_string(check.pid) + "); stopping it");
        // It saves its session as it ends, so its downloads come back.
        stopProcess(check.pid, kEngineEndLimit);
        check = checkEnginePort(current, m_paths.confPath, ::getuid());
    }
    if (check.holder == EnginePortCheck::Holder::Free) {
        return current;
    }
    const std::optional<std::uint16_t> port = freeLoopbackPort(current);
    if (!port) {
        logLine("aria2 error(startEngine): no free port for the engine");
        return current;
    }
    logLine("aria2 warning(startEngine): port " + std::to_string(current) +
            " is held by another program; the engine uses port " + std::to_string(*port));
    if (!std::exchange(m_portMoveTold, true)) {
        m_prompt->notify(translate("engine_port_taken") + " " + std::to_string(*port) + ".",
                         kEngineNoticeMs);
    }
    return *port;
}

void Application::onEngineStarted(pid_t pid) {
    const int port = m_rpc.port();
    // A foreign aria2 without a secret would accept any token: links go only
    // to the process that was started here.
    if (!isOurEngine(static_cast<std::uint16_t>(port), pid)) {
        logLine("aria2 error(watch): port " + std::to_string(port) +
                " is answered by another process, not the engine started (pid " +
                std::to_string(pid) + "); nothing is sent to it");
        return;
    }
    logLine("aria2 info(watch): the engine (pid " + std::to_string(pid) + ") answers on port " +
            std::to_string(port));
    m_notificationListener->reconnect(engineEventsUrl(port));
    showLocalEngineOnline(true);
    m_worker->setEngineOnline(true);
}

void Application::onEngineExited(const EngineSupervisor::Ending& ending) {
    m_worker->setEngineOnline(false);
    showLocalEngineOnline(false);
    if (!ending.restarting) {
        return;
    }
    if (ending.silent) {
        m_prompt->notify(translate("engine_silent") + "\n" + ending.lastLines, kEngineNoticeMs);
        return;
    }
    m_prompt->notify(translate("engine_stopped") + "\n(" + ending.how + ")", kEngineNoticeMs);
}

void Application::onEngineGaveUp(const std::string& lastLines) {
    m_prompt->notify(translate("engine_gave_up") + "\n" + lastLines, kEngineNoticeMs);
}

void Application::startNotifyThread() {
    m_notificationListener->start();
}

void Application::startWorker() {
    m_worker->setStatusPoll([this] { return pollStatus(); });
    m_worker->setHistory(&m_history);
    m_worker->setChooseFiles(m_preferences->flag(Preference::ChooseFiles));
    m_worker->setFileChoiceHandler([this](const FileChoice& choice) {
        // Thread: the worker thread; the dialog is made on the UI thread.
        QMetaObject::invokeMethod(
            this, [this, choice] { showFileChooser(choice); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void Application::placeWindow() {
    // The size follows the screen's real resolution; Qt scales it on HiDPI
    // screens.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize resolution = screen != nullptr
                                 ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()
                                 : QSize(1920, 1080);
    const WindowSize size = floatingWindowSize(resolution.width(), resolution.height());
    m_window->setFixedSize(size.width, size.height);
    if (runsNativelyOnWayland()) {
        logLine(
            "window info(placeWindow): running natively on Wayland; the compositor places "
            "the floating window");
        return;
    }
    const auto position = storedWindowPosition(m_preferences->number(Preference::WindowTop),
                                               m_preferences->number(Preference::WindowLeft));
    if (position) {
        m_window->move(position->left, position->top);
    }
}

void Application::activateFrontEnd() {
    // Also runs before the paths are formed, in a second copy of the program.
    if (vexel::activateFrontEnd(currentExecutablePath())) {
        return;
    }
    // No front-end installed: the own downloads list, once the engine runs.
    if (m_rpc.port() == 0) {
        return;
    }
    // The list shows live speeds: the status poll resumes with it.
    if (m_worker) {
        m_worker->wake();
    }
    downloadsWindow().showAndRaise();
}

void Application::connectNotificationActions() {
    m_fileManager = std::make_unique<FileManager>(
        [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    DesktopNotifier* notifier = m_notifier.get();
    connect(notifier, &DesktopNotifier::openFolderRequested, m_fileManager.get(),
            &FileManager::showItem);
    connect(notifier, &DesktopNotifier::downloadsWindowRequested, this,
            &Application::activateFrontEnd);
    connect(notifier, &DesktopNotifier::failedDownloadsRequested, this,
            &Application::showFailedDownloads);
}

void Application::showFailedDownloads() {
    if (m_rpc.port() == 0) {
        return;
    }
    downloadsWindow().showFailed();
}

DownloadsWindow& Application::downloadsWindow() {
    if (!m_downloads) {
        m_downloads = std::make_unique<DownloadsWindow>(m_rpc, &m_history);
        m_downloads->setSettingsPath(m_paths.iniPath);
        // Thread note: runs on the downloads window's refresh thread; it
        // reads the settings file and nothing of this object but copies.
        m_downloads->setDownloadFolders(
            [downloadDir = m_paths.downloadDir, iniPath = m_paths.iniPath] {
                std::vector<std::string> folders = ChosenFolders::read(iniPath);
                folders.insert(folders.begin(), downloadDir);
                return folders;
            });
        m_downloads->setSpeedHistory(&m_speedHistory);
        connect(this, &Application::speedSampled, m_downloads.get(),
                &DownloadsWindow::speedSampled);
        connect(m_downloads.get(), &DownloadsWindow::addRequested, this,
                &Application::addToLocalEngine);
        connect(m_downloads.get(), &DownloadsWindow::linksDropped, this,
                &Application::addDroppedToLocalEngine);
    }
    return *m_downloads;
}

void Application::showLocalEngineOnline(bool online) {
    m_window->showEngineOffline(!online);
    QMetaObject::invokeMethod(
        this,
        [this, online] {
            if (m_engines) {
                m_engines->setLocalOnline(online);
            }
        },
        Qt::QueuedConnection);
}

void Application::startEngineManager() {
    m_secrets = std::make_unique<DesktopSecretStore>(m_paths.configDir);
    m_engineProfiles = std::make_unique<EngineProfileStore>(m_paths.configDir, *m_secrets);
    m_engines =
        std::make_unique<EngineManager>(*m_engineProfiles, *m_prompt, *m_window, m_developerMode);
    reloadEngines();
}

void Application::reloadEngines() {
    m_engines->load();
    m_localPrompt->setNamed(m_engines->remoteCount() > 0);
}

void Application::startClipboardWatch() {
    m_clipboardWatch = std::make_unique<ClipboardWatch>();
    connect(m_clipboardWatch.get(), &ClipboardWatch::linkCopied, this, [this](const QString& link) {
        logLine("clipboard info(watch): offering a copied link (" +
                withoutPassword(link.toStdString()) + ")");
        m_notifier->offerLink(link, kLinkOfferMs);
    });
    // As a link handed over by another program: queued, and the user hears
    // once the engine took it.
    connect(m_notifier.get(), &DesktopNotifier::linkDownloadRequested, this,
            [this](const QString& link) {
                takeHandedOverLink(
                    link.toStdString(), {},
                    [this](const TaskRequest& request) { pushRequest(request); }, *m_prompt,
                    currentEngineOnline());
            });
    m_clipboardWatch->setEnabled(m_preferences->flag(Preference::WatchClipboard));
}

void Application::addTrayIcon() {
    if (m_tray->addTrayIcon()) {
        return;
    }
    // Stock GNOME has no tray. Start-up goes on, and the window stays on
    // screen so the program can be reached; a tray that starts later still
    // gets the icon.
    logLine("tray info(addTrayIcon): the desktop has no tray; the floating window stays shown");
    m_window->setStaysShown(true);
    m_notifier->notify(QString::fromStdString(translate("no_tray_notice")), kNoTrayNoticeMs);
}

bool Application::pollStatus() {
    return m_statusPoll->pollStatus();
}

void Application::onGlobalStatus(const GlobalStatus& status) {
    // Thread: the worker thread. The time is taken here, at the poll, so the
    // queue's delay does not stretch the graph.
    const SpeedSampler::Clock::time_point when = SpeedSampler::Clock::now();
    QMetaObject::invokeMethod(
        this,
        [this, status, when] {
            // Only the ring write: whoever draws the history repaints on
            // speedSampled while it is shown.
            m_speedSampler.add({status.downloadSpeed, status.uploadSpeed}, when);
            emit speedSampled();
            if (m_engines) {
                m_engines->showLocalTotals(status);
            }
        },
        Qt::QueuedConnection);
}

void Application::onMenuCommand(MenuCommand command) {
    switch (command) {
        case MenuCommand::AddDownload:
            addDownloadCommand();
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
        case MenuCommand::SwitchEngine:
            // Comes as the window's engineChosen.
            break;
    }
}

void Application::addDownloadCommand() {
    if (const auto request = askForDownloads({}, m_engines->currentRemoteName(), m_window.get())) {
        pushRequest(*request);
    }
}

void Application::addDroppedLinks(const QStringList& lines) {
    if (const auto request = droppedRequest(lines)) {
        pushRequest(*request);
    }
}

// The downloads window lists this computer's engine: what is added there
// goes to it, whichever engine the floating window shows.
void Application::addToLocalEngine(const QStringList& lines) {
    if (const auto request = askForDownloads(lines, {}, m_downloads.get()); request && m_worker) {
        m_worker->pushRequest(*request);
    }
}

void Application::addDroppedToLocalEngine(const QStringList& lines) {
    if (const auto request = droppedRequest(lines); request && m_worker) {
        m_worker->pushRequest(*request);
    }
}

std::optional<TaskRequest> Application::askForDownloads(const QStringList& lines,
                                                        const QString& remoteEngine,
                                                        QWidget* parent) {
    AddDownloadDialog dialog(m_paths.iniPath, parent);
    if (!remoteEngine.isEmpty()) {
        dialog.setRemoteEngine(remoteEngine);
    }
    dialog.addLines(lines);
    dialog.exec();
    return dialog.request();
}

std::optional<TaskRequest> Application::droppedRequest(const QStringList& lines) {
    const LinkBatch batch = LinkBatch::parse(lines.join(QLatin1Char('\n')).toStdString());
    const BatchCounts counts = batch.counts();
    // The worker's notice tells what became of them, invalid lines included.
    if (counts.links + counts.invalid == 0) {
        return std::nullopt;
    }
    return batchRequest(batch, {});
}

void Application::startHandOverReceiver() {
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
    if (record.kind == HandOverKind::Link) {
        takeHandedOverLink(
            record.text, record.options,
            [this](const TaskRequest& request) { pushRequest(request); }, *m_prompt,
            currentEngineOnline());
        return;
    }
    onHandOver(record.text);
}

void Application::onHandOver(const std::string& text) {
    takeHandedOverPath(
        text, [this](const TaskRequest& request) { pushRequest(request); }, *m_prompt,
        currentEngineOnline());
}

bool Application::currentEngineOnline() const {
    if (m_engines && m_engines->remoteIsCurrent()) {
        return m_engines->currentRemoteOnline();
    }
    return m_worker && m_worker->engineOnline();
}

void Application::pushRequest(const TaskRequest& request) {
    if (m_engines && m_engines->pushRequest(request)) {
        return;
    }
    if (m_worker) {
        m_worker->pushRequest(request);
    }
}

void Application::showFileChooser(const FileChoice& choice) {
    std::erase_if(m_fileChoosers, [](const auto& entry) { return entry.second.isNull(); });
    if (const auto open = m_fileChoosers.find(choice.gid); open != m_fileChoosers.end()) {
        open->second->raise();
        open->second->activateWindow();
        return;
    }
    const std::string gid = choice.gid;
    auto* chooser = new FileChooserDialog(choice, [this, gid](std::vector<int> indexes) {
        TaskRequest request{TaskKind::ChooseFiles, gid};
        request.fileIndexes = std::move(indexes);
        pushRequest(request);
    });
    m_fileChoosers[gid] = chooser;
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
}

void Application::connectPreferences() {
    m_integration = std::make_unique<XdgDesktopIntegration>(m_paths.exePath, *m_prompt);
    m_desktopPreferences = std::make_unique<DesktopPreferenceStore>(*m_integration);
    m_enginePreferences =
        std::make_unique<EnginePreferenceStore>(m_rpc, m_paths.confPath, *m_preferences);
    m_preferences->setStore(PreferenceHome::Desktop, m_desktopPreferences.get());
    m_preferences->setStore(PreferenceHome::Engine, m_enginePreferences.get());
    m_preferences->observe([this](const PreferenceSet& changed) {
        const Preferences& now = *m_preferences;
        if (changed.contains(Preference::AutoShutdown)) {
            m_autoShutdown = now.flag(Preference::AutoShutdown);
        }
        if (changed.contains(Preference::PreventSleep) && m_sleepInhibitor) {
            const bool on = now.flag(Preference::PreventSleep);
            applySleepPrevention(!on, on, *m_sleepInhibitor);
        }
        if (changed.contains(Preference::WatchClipboard) && m_clipboardWatch) {
            m_clipboardWatch->setEnabled(now.flag(Preference::WatchClipboard));
        }
        if (changed.contains(Preference::ChooseFiles) && m_worker) {
            m_worker->setChooseFiles(now.flag(Preference::ChooseFiles));
        }
    });
}

void Application::openSettings() {
    SettingsCommand command(SettingsContext{*m_preferences,
                                            *m_enginePreferences,
                                            *m_desktopPreferences,
                                            *m_prompt,
                                            m_rpcSecret,
                                            m_upnpStatus,
                                            m_window.get(),
                                            {},
                                            m_engineProfiles.get()});
    const EngineProfileList engines = m_engineProfiles->list();
    if (command.openSettings() && m_engineProfiles->list() != engines) {
        reloadEngines();
    }
    // Changed limits or options show in the next poll.
    if (m_worker) {
        m_worker->wake();
    }
}

void Application::useTipsCommand() {
    IntroDialog introDialog(currentLanguage(), m_window.get());
    introDialog.setDeveloperModeValue(m_preferences->flag(Preference::DeveloperMode) ? 1 : 0);
    introDialog.exec();
    m_preferences->change({{Preference::DeveloperMode, introDialog.developerModeValue() != 0}});
}

void Application::showAbout() {
    AboutDialog dialog(m_window.get());
    dialog.exec();
}

void Application::setThreadLanguage() {
    QLocale::setDefault(currentLanguage() == Language::Chinese
                            ? QLocale(QLocale::Chinese, QLocale::China)
                            : QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace vexel
