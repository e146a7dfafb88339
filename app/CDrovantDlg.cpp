// SPDX-License-Identifier: MIT
#include "app/CDrovantDlg.h"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <cstdlib>

#include "app/SettingsFile.h"
#include "app/SystemInfo.h"
#include "app/UserPrompt.h"
#include "app/WindowGeometry.h"
#include "app/engine/EngineConfig.h"
#include "app/log/Logger.h"
#include "i18n/ShowMessageBox.h"
#include "i18n/Translator.h"
#include "platform/FrontEnd.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeDir.h"
#include "platform/linux/LogindPowerControl.h"
#include "platform/linux/LogindSleepInhibitor.h"
#include "platform/linux/XdgDesktopIntegration.h"
#include "rpc/NotificationListener.h"
#include "tasks/Worker.h"
#include "tasks/CAddTaskDialog.h"
#include "settings/SettingsCommand.h"
#include "tasks/HandOverReceiver.h"
#include "ui/CAboutDlg.h"
#include "ui/CQuestionDlg.h"
#include "ui/DesktopNotifier.h"
#include "ui/DownloadsWindow.h"
#include "ui/OpenProjectPage.h"
#include "ui/QtUserPrompt.h"
#include "ui/StatusPoll.h"
#include "ui/TrayIcon.h"

namespace vexel {

namespace {

// Drives one run of the program, from start-up through menu commands to an orderly exit.
// OnInitDialog() settles the lock, folders, settings and ports before it starts the engine, then
// starts the notification listener and the worker that depend on it. Text from the add dialog and
// paths received from another process reach the worker through pushRequest(). Closing the window
// or choosing Exit goes through requestExit() to shutdown(), which keeps the engine up until the
// worker has finished. The paths in m_paths and the settings file they point to are shared by
// nearly all of these steps.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        return home;
    }
    // The user database is asked only when HOME is unset. getpwuid() returns null for a user
    // without an entry; the result is then empty text, because a std::string must not be built
    // from a null pointer.
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace

// Members are initialised in the order of their declaration, whatever the order written here.
// m_prompt dereferences m_notifier and m_statusPoll dereferences m_power, so those two must be
// declared before their users. The lambdas only capture this and touch m_tray and m_rpc when they
// are called.
CDrovantDlg::CDrovantDlg()
    : m_tray(std::make_unique<TrayIcon>()),
      m_notifier(std::make_unique<DesktopNotifier>([this](const QString& text, int timeoutMs) {
          m_tray->icon().showMessage(QStringLiteral("Vexel"), text, QSystemTrayIcon::NoIcon,
                                     timeoutMs);
      })),
      m_prompt(std::make_unique<QtUserPrompt>(this, *m_notifier)),
      m_power(std::make_unique<LogindPowerControl>()),
      m_statusPoll(std::make_unique<StatusPoll>([this] { return m_rpc.getGlobalStat(); }, *m_power,
                                                m_autoShutdown,
                                                [this](const std::string& text) {
                                                    showSpeedText(text);
                                                }))
{
    // The floating window and the tray icon raise the same request, and both end in
    // activateFrontEnd(), so the two entry points cannot drift apart.
    connect(this, &FloatingWindow::frontEndRequested, this, &CDrovantDlg::activateFrontEnd);
    connect(this, &FloatingWindow::commandChosen, this, &CDrovantDlg::onMenuCommand);
    connect(m_tray.get(), &TrayIcon::frontEndRequested, this, &CDrovantDlg::activateFrontEnd);
    connect(m_tray.get(), &TrayIcon::menuRequested, this, &FloatingWindow::ShowMenu);
}

// Defaulted here and not in the header, where InstanceLock is only forward-declared: destroying a
// unique_ptr needs the complete type.
CDrovantDlg::~CDrovantDlg() = default;

CDrovantDlg::StartResult CDrovantDlg::OnInitDialog()
{
    // Comes before anything that writes files or starts processes, so a second copy leaves the
    // first one's state alone and only brings up the front-end.
    if (!takeSingleInstanceLock()) {
        activateFrontEnd();
        return StartResult::Exit;
    }
    // Started right after the lock is won, so another copy can hand over a path early. Such paths
    // are posted to the user-interface thread and wait there until an event loop runs.
    startHandOverReceiver();
    m_paths = AppPaths::forExecutable(currentExecutablePath());
    // Must precede the first translate() call, since the failure boxes below show translated
    // texts. It needs exeDir from the line above.
    Translator::global().loadLanguage(m_paths.exeDir);
    const std::string home = homeFolder();
    m_paths.chooseDownloadDir(SettingsFile(m_paths.iniPath).readText("dir", ""), home);
    if (!m_paths.chooseConfigDir(home)) {
        ShowMessageBox(nullptr, translate("create_config_folder_failed"), translate("error"),
                       MessageStyle::IconError);
        return StartResult::Exit;
    }
    // The developer mode is read before the logger is set up because Init() takes it as an
    // argument.
    const SettingsFile settings(m_paths.iniPath);
    m_developerMode = settings.readInt("developerMode", 0) != 0;
    Logger::global().Init(m_paths.configDir, "vexel_log", m_developerMode);
    logLine("=====================Vexel Start Running============================");
    GetApplicationVersion();
    setShowWidget(settings.readInt("isshowwidget", 1) != 0);
    addSystemMenu();
    // Has to run before startEngine(), which passes the resulting port numbers into the engine's
    // configuration.
    mapPorts(settings);
    AddTrayIcon();
    placeWindow();
    if (settings.readInt("isstartariang", 1) != 0) {
        activateFrontEnd();
    }
    // The only step after the config folder check that ends the start-up; a tray icon that cannot
    // be added shows a box and the run goes on.
    if (!startEngine()) {
        return StartResult::Exit;
    }
    m_preventSleep = settings.readInt("ispreventsystemsleep", 0) != 0;
    // Created even when sleep is not being prevented, because OpenSettings() dereferences it. Only
    // acquire() depends on the setting.
    m_sleepInhibitor = std::make_unique<LogindSleepInhibitor>();
    if (m_preventSleep) {
        m_sleepInhibitor->acquire();
    }
    // The listener and the worker share m_notifications. The worker starts last, when the engine
    // has been started and the prompt and the listener exist.
    startNotifyThread();
    startWorker();
    setThreadLanguage();
    // The desktop session is ending: the same sequence as an exit, before the
    // session manager takes the program down.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { shutdown(); });
    return StartResult::Running;
}

void CDrovantDlg::requestExit()
{
    // A box or dialog may be open, and the worker may be waiting for its
    // answer: joining the worker from inside that box's loop would wait for
    // ever. Close it first and exit once its loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // Each pass closes one modal widget and returns to let its loop unwind, then looks again
        // after 50 ms. With two nested dialogs, the first two passes close one each and the third
        // reaches shutdown().
        QTimer::singleShot(50, this, &CDrovantDlg::requestExit);
        return;
    }
    shutdown();
    QCoreApplication::quit();
}

void CDrovantDlg::closeEvent(QCloseEvent* event)
{
    // Accepted first, so the window closes at once even when requestExit() has to put off the exit
    // because of an open dialog.
    event->accept();
    requestExit();
}

// Stops the parts in dependency order. It is reached from requestExit() and from the session
// manager's request, so it must tolerate a second call.
void CDrovantDlg::shutdown()
{
    if (m_shutdownDone) {
        return;
    }
    // Set before the work and not after it, so that a call arriving while a later step is still
    // running returns at once.
    m_shutdownDone = true;
    terminateFrontEnd();
    // A hidden downloads list asks the engine nothing more.
    if (m_downloads) {
        m_downloads->hide();
    }
    const SettingsFile settings(m_paths.iniPath);
    // These are the keys placeWindow() reads at the next start.
    settings.writeInt("windowtop", y());
    settings.writeInt("windowleft", x());
    // The worker is null when the exit is requested before startWorker() has run. Its options are
    // saved while the engine is still up.
    if (m_worker) {
        m_worker->saveEngineOptions();
    }
    m_upnp.DeletePortMapping();
    if (m_worker) {
        // The requests queued before run first; the wait has no limit.
        m_worker->pushRequest(TaskRequest{TaskKind::Exit, {}, {}});
        m_worker->join();
    }
    // Nobody takes engine events any more; stopped first so it does not log
    // the engine closing the connection after the last line.
    if (m_notificationListener) {
        m_notificationListener->stop();
    }
    // Comes after the join, because requests still queued in the worker use this same RPC client
    // and need a running engine.
    m_rpc.shoutdownAria2();
    m_tray->remove();
    logLine("Vexel: exit");
}

// Returns false only when the lock file exists as a path to try and tryAcquire() fails. The lock
// object is kept in a member so that it lives as long as this window.
bool CDrovantDlg::takeSingleInstanceLock()
{
    const std::string folder = runtimeDir();
    if (folder.empty()) {
        // Without a private folder there is nowhere safe to lock; run anyway.
        return true;
    }
    m_instanceLock = std::make_unique<InstanceLock>(folder + "/vexel.lock");
    return m_instanceLock->tryAcquire();
}

void CDrovantDlg::mapPorts(const SettingsFile& settings)
{
    // Set first so that the early return leaves a meaningful status; OpenSettings() passes it on
    // to the settings dialog.
    m_upnpStatus = UpnpMapper::kSwitchedOff;
    if (settings.readInt("upnp", 1) == 0) {
        logLine("UPNP info(OnInitDialog): upnp is off");
        return;
    }
    m_upnpStatus = m_upnp.InitUpnp();
    // Both ports are taken or neither. If only one was mapped, the engine is configured with the
    // defaults 4388 and 5800.
    if (m_upnp.listenPort() && m_upnp.dhtListenPort()) {
        m_listenPort = *m_upnp.listenPort();
        m_dhtListenPort = *m_upnp.dhtListenPort();
    }
}

// Writes the configuration, starts the process, then sets up the RPC client. The order matters:
// the process reads the file at confPath, and the client needs the secret that prepare() returns.
bool CDrovantDlg::startEngine()
{
    EngineConfigInput config{m_paths.confPath, m_paths.configDir, m_paths.engineLogPath,
                             m_paths.downloadDir, static_cast<int>(m_listenPort),
                             static_cast<int>(m_dhtListenPort), m_developerMode};
    m_rpcSecret = EngineConfig::prepare(config);
    // Read back from the input structure, so that the Open Folder command uses the same folder as
    // the engine's configuration.
    m_paths.downloadDir = config.downloadDir;
    if (m_engineProcess.startAndLog(m_paths.siblingPath(EngineProcess::kEngineName),
                                    m_paths.confPath) != 0) {
        ShowMessageBox(nullptr, translate("initial_rpc_failed"), translate("error"),
                       MessageStyle::IconError);
        return false;
    }
    if (!m_rpc.initial(m_rpcSecret)) {
        logLine("rpc error: initial vexel rpc client failed");
        ShowMessageBox(nullptr, translate("error"), translate("error"), MessageStyle::IconError);
        return false;
    }
    // The engine listens a few milliseconds after it starts. Links handed over
    // at start-up are queued at once and would fail against a port that is not
    // open yet, so give it a moment; an engine that never listens only costs
    // this wait.
    m_rpc.waitForEngine(std::chrono::seconds(2));
    return true;
}

void CDrovantDlg::startNotifyThread()
{
    m_notificationListener = std::make_unique<NotificationListener>(m_notifications);
    m_notificationListener->start();
}

void CDrovantDlg::startWorker()
{
    m_worker = std::make_unique<Worker>(m_rpc, *m_prompt, m_notifications, m_paths.confPath,
                                        m_developerMode);
    // Set before start(), so the worker's thread never runs without its poll callback.
    m_worker->setStatusPoll([this] { PollStatus(); });
    m_worker->start();
}

void CDrovantDlg::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size is worked out as for 1920 by 1080, so the window still
    // gets a usable size.
    const QSize resolution = screen != nullptr ? screen->size() : QSize(1920, 1080);
    const WindowSize size = floatingWindowSize(resolution.width(), resolution.height());
    const SettingsFile settings(m_paths.iniPath);
    // A key missing from the settings file reads as -1. When no position comes back, move() is
    // skipped and placement is left to the window system.
    const auto position =
        storedWindowPosition(settings.readInt("windowtop", -1), settings.readInt("windowleft", -1));
    if (position) {
        move(position->left, position->top);
    }
    setFixedSize(size.width, size.height);
}

void CDrovantDlg::activateFrontEnd()
{
    // Also runs before the paths are formed, in a second copy of the program.
    if (vexel::activateFrontEnd(AppPaths::forExecutable(currentExecutablePath()).exeDir)) {
        return;
    }
    // No front-end installed: the own downloads list, once the engine runs.
    if (m_rpc.port() == 0) {
        return;
    }
    // Made on first use and then kept, so later calls raise the same window. shutdown() relies on
    // the pointer being null when the list was never opened.
    if (!m_downloads) {
        m_downloads = std::make_unique<DownloadsWindow>(m_rpc);
    }
    m_downloads->showAndRaise();
}

void CDrovantDlg::AddTrayIcon()
{
    if (m_tray->AddTrayIcon()) {
        return;
    }
    ShowMessageBox(this,
                   translate("show_tray_error") + "（" + std::to_string(TrayIcon::kNoTrayError) +
                       "）",
                   translate("error"), MessageStyle::IconError);
}

void CDrovantDlg::PollStatus()
{
    m_statusPoll->PollStatus();
}

UserPrompt& CDrovantDlg::userPrompt()
{
    return *m_prompt;
}

void CDrovantDlg::onMenuCommand(MenuCommand command)
{
    switch (command) {
        case MenuCommand::AddDownload:
            addDownloadCommand();
            break;
        case MenuCommand::OpenFolder:
            // Uses the folder settled in startEngine(), not the raw setting.
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(m_paths.downloadDir)));
            break;
        case MenuCommand::ResourceNav:
            openProjectPage(ProjectPage::ResourceNavigation);
            break;
        case MenuCommand::Config:
            OpenSettings();
            break;
        case MenuCommand::Widget:
            toggleWidget(m_paths.iniPath);
            break;
        case MenuCommand::UseTips:
            useTipsCommand();
            break;
        case MenuCommand::Exit:
            requestExit();
            break;
    }
}

void CDrovantDlg::addDownloadCommand()
{
    CAddTaskDialog dialog(isChineseLocale(), this);
    dialog.exec();
    // The result of exec() is not used: whether a task is queued depends only on textToQueue(),
    // which returns nothing when there is no text to add.
    if (const auto text = CAddTaskDialog::textToQueue(dialog.userText())) {
        pushRequest(TaskRequest{TaskKind::Add, *text, {}});
    }
}

void CDrovantDlg::startHandOverReceiver()
{
    m_handOver = std::make_unique<HandOverReceiver>(
        HandOverReceiver::defaultSocketPath(), [this](const std::string& path) {
            // Thread: the receiver's thread; the path is taken on the UI thread.
            QMetaObject::invokeMethod(
                this, [this, path] { OnCopyData(path); }, Qt::QueuedConnection);
        });
    m_handOver->start();
}

void CDrovantDlg::OnCopyData(const std::string& text)
{
    takeHandedOverPath(
        text, [this](const TaskRequest& request) { pushRequest(request); }, *m_prompt);
}

// Requests made before startWorker() has run are dropped, since there is no queue to hold them
// yet.
void CDrovantDlg::pushRequest(const TaskRequest& request)
{
    if (m_worker) {
        m_worker->pushRequest(request);
    }
}

void CDrovantDlg::OpenSettings()
{
    // Declared before the command that uses it, so it is destroyed after it.
    XdgDesktopIntegration integration(m_paths.exePath, *m_prompt);
    SettingsCommand command(SettingsContext{m_rpc, integration, *m_sleepInhibitor, *m_prompt,
                                            m_paths.iniPath, m_paths.confPath, m_rpcSecret,
                                            m_developerMode, m_upnpStatus, m_autoShutdown,
                                            m_preventSleep, isChineseLocale(), this, {}});
    command.OpenSettings();
}

void CDrovantDlg::useTipsCommand()
{
    CQuestionDlg introDialog(isChineseLocale(), this);
    introDialog.setDeveloperModeValue(m_developerMode ? 1 : 0);
    introDialog.exec();
    m_developerMode = introDialog.developerModeValue() != 0;
    // Written after each showing of the dialog, changed or not; OnInitDialog() reads the value
    // back at the next start.
    SettingsFile(m_paths.iniPath).writeInt("developerMode", m_developerMode ? 1 : 0);
}

void CDrovantDlg::addSystemMenu()
{
    // The window has no frame and so no system menu; Alt+Space, the key that
    // opens one, offers its about entry.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        QMenu menu(this);
        menu.addAction(QStringLiteral("关于 Drovant(&A)..."), this, &CDrovantDlg::showAbout);
        // Opens the menu at the window's lower left corner. For a window at (100, 200) that is 40
        // high, the point is (100, 240). exec() blocks, so the menu can live on the stack.
        menu.exec(mapToGlobal(QPoint(0, height())));
    });
}

void CDrovantDlg::showAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

void CDrovantDlg::setThreadLanguage()
{
    // Sets the default for the whole process, not one thread. It applies to QLocale objects
    // default-constructed afterwards; existing ones keep their locale.
    QLocale::setDefault(isChineseLocale() ? QLocale(QLocale::Chinese, QLocale::China)
                                          : QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace vexel
