// SPDX-License-Identifier: MIT
#include "app/CDrovantDlg.h"

#include <pwd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cstdlib>

#include "app/SettingsFile.h"
#include "app/SystemInfo.h"
#include "app/UserPrompt.h"
#include "app/WindowGeometry.h"
#include "app/log/Logger.h"
#include "i18n/ShowMessageBox.h"
#include "i18n/Translator.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeDir.h"

namespace vexel {

namespace {

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace

CDrovantDlg::CDrovantDlg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Vexel"));
}

CDrovantDlg::~CDrovantDlg() = default;

CDrovantDlg::StartResult CDrovantDlg::OnInitDialog()
{
    if (!takeSingleInstanceLock()) {
        activateFrontEnd();
        return StartResult::Exit;
    }
    m_paths = AppPaths::forExecutable(currentExecutablePath());
    Translator::global().loadLanguage(m_paths.exeDir);
    const std::string home = homeFolder();
    m_paths.chooseDownloadDir(SettingsFile(m_paths.iniPath).readText("dir", ""), home);
    if (!m_paths.chooseConfigDir(home)) {
        ShowMessageBox(nullptr, translate("create_config_folder_failed"), translate("error"),
                       MessageStyle::IconError);
        return StartResult::Exit;
    }
    const SettingsFile settings(m_paths.iniPath);
    m_developerMode = settings.readInt("developerMode", 0) != 0;
    Logger::global().Init(m_paths.configDir, "vexel_log", m_developerMode);
    logLine("=====================Vexel Start Running============================");
    GetApplicationVersion();
    m_showWidget = settings.readInt("isshowwidget", 1) != 0;
    placeWindow();
    setThreadLanguage();
    return StartResult::Running;
}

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

void CDrovantDlg::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize resolution = screen != nullptr ? screen->size() : QSize(1920, 1080);
    const WindowSize size = floatingWindowSize(resolution.width(), resolution.height());
    const SettingsFile settings(m_paths.iniPath);
    const auto position =
        storedWindowPosition(settings.readInt("windowtop", -1), settings.readInt("windowleft", -1));
    if (position) {
        move(position->left, position->top);
    }
    setFixedSize(size.width, size.height);
}

void CDrovantDlg::activateFrontEnd()
{
    // Brings up the web front-end; wired with the tray and the menu.
}

void CDrovantDlg::setThreadLanguage()
{
    QLocale::setDefault(isChineseLocale() ? QLocale(QLocale::Chinese, QLocale::China)
                                          : QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace vexel
