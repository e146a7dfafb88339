// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

namespace vexel {

struct AppPaths;
class DesktopNotifier;
class DownloadHistory;
class DownloadsWindow;
class FileManager;
class RpcClient;
class SpeedHistory;

// Vexel's own downloads window, made at first use once this computer's engine
// is known, and the actions of download notifications that open a folder or
// the failed downloads. User-interface thread only.
class DownloadsWindowHost : public QObject {
    Q_OBJECT

public:
    // `history` and `speeds` outlive the host.
    DownloadsWindowHost(DesktopNotifier& notifier, DownloadHistory& history,
                        const SpeedHistory& speeds);
    ~DownloadsWindowHost() override;

    // This computer's engine, which the window lists, and the paths whose
    // settings file and download folder it reads when it is made. Both
    // outlive the window.
    void setEngine(RpcClient& rpc, const AppPaths& paths);
    // Made at first use; only once the engine is set.
    DownloadsWindow& window();
    // The window when it was made, else null.
    DownloadsWindow* madeWindow() const { return m_window.get(); }
    // The failed downloads selected in the window, once the engine is set.
    void showFailed();
    // A sample was added to the speed history.
    void speedSampled();

signals:
    // The window's own signals, passed on.
    void addRequested(const QStringList& lines);
    void linksDropped(const QStringList& lines);

private:
    DownloadHistory& m_history;
    const SpeedHistory& m_speeds;
    std::unique_ptr<FileManager> m_fileManager;
    RpcClient* m_rpc = nullptr;
    const AppPaths* m_paths = nullptr;
    std::unique_ptr<DownloadsWindow> m_window;
};

}  // namespace vexel
