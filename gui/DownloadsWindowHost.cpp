// SPDX-License-Identifier: MIT
#include "gui/DownloadsWindowHost.h"
#include <string>
#include <vector>

#include <QDesktopServices>
#include <QUrl>

#include "base/AppPaths.h"
#include "core/downloads/ChosenFolders.h"
#include "core/status/GlobalStatus.h"
#include "gui/DownloadsWindow.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/dbus/FileManager.h"

namespace vexel {

// Builds the downloads window on demand and keeps the state it needs before it exists. The setters
// store categories, the limited-speed switch and speed samples here, and also notify the window if
// there is one. window() hands the stored state to a new window and relays its signals.
// setEngine() must come before window(), which dereferences the engine and path pointers.
DownloadsWindowHost::DownloadsWindowHost(DesktopNotifier& notifier, DownloadHistory& history)
    : m_history(history), m_fileManager(std::make_unique<FileManager>([](const QString& folder) {
          // fromLocalFile builds a file URL from a plain path, so a '#' in a folder name is not
          // taken for a fragment.
          QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      })) {
    connect(&notifier, &DesktopNotifier::openFolderRequested, m_fileManager.get(),
            &FileManager::showItem);
    connect(&notifier, &DesktopNotifier::failedDownloadsRequested, this,
            &DownloadsWindowHost::showFailed);
}

// Defaulted here, where the types the header only forward-declares and holds by unique_ptr are
// complete.
DownloadsWindowHost::~DownloadsWindowHost() = default;

// Keeps addresses only; a window already made stays with the engine and paths it was built from.
void DownloadsWindowHost::setEngine(RpcClient& rpc, const AppPaths& paths) {
    m_rpc = &rpc;
    m_paths = &paths;
}

DownloadsWindow& DownloadsWindowHost::window() {
    if (!m_window) {
        m_window = std::make_unique<DownloadsWindow>(*m_rpc, &m_history);
        m_window->setSettingsPath(m_paths->iniPath);
        // Thread note: runs on the downloads window's refresh thread; it
        // reads the settings file and nothing of this object but copies.
        m_window->setDownloadFolders(
            [downloadDir = m_paths->downloadDir, iniPath = m_paths->iniPath] {
                std::vector<std::string> folders = ChosenFolders::read(iniPath);
                // The download folder goes first: chosen folders /a and /b give downloadDir, /a,
                // /b.
                folders.insert(folders.begin(), downloadDir);
                return folders;
            });
        // m_speeds is declared before m_window, so it is destroyed after it.
        m_window->setSpeedHistory(&m_speeds);
        connect(m_window.get(), &DownloadsWindow::addRequested, this,
                &DownloadsWindowHost::addRequested);
        connect(m_window.get(), &DownloadsWindow::linksDropped, this,
                &DownloadsWindowHost::linksDropped);
        connect(m_window.get(), &DownloadsWindow::speedLimitToggled, this,
                &DownloadsWindowHost::speedLimitToggled);
        connect(m_window.get(), &DownloadsWindow::startAtRequested, this,
                &DownloadsWindowHost::startAtRequested);
        m_window->setCategories(m_categories, m_folders);
        m_window->setSpeedLimited(m_speedLimited);
    }
    return *m_window;
}

void DownloadsWindowHost::setCategories(const CategoryList& list, const CategoryFolders& folders) {
    m_categories = list;
    m_folders = folders;
    if (m_window) {
        m_window->setCategories(list, folders);
    }
}

void DownloadsWindowHost::setSpeedLimited(bool limited) {
    m_speedLimited = limited;
    if (m_window) {
        m_window->setSpeedLimited(limited);
    }
}

void DownloadsWindowHost::showFailed() {
    if (m_rpc == nullptr) {
        return;
    }
    window().showFailed();
}

void DownloadsWindowHost::addSpeedSample(const GlobalStatus& status,
                                         SpeedSampler::Clock::time_point when) {
    // Stored before the window is told, so a repaint includes this sample.
    m_sampler.add({status.downloadSpeed, status.uploadSpeed}, when);
    if (m_window) {
        m_window->speedSampled();
    }
}

}  // namespace vexel
