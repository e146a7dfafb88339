// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"
#include "core/downloads/SpeedHistory.h"
#include "core/status/SpeedSampler.h"

namespace vexel {

struct AppPaths;
class DesktopNotifier;
class DownloadHistory;
class DownloadsWindow;
class FileManager;
class RpcClient;
struct GlobalStatus;

// Vexel's own downloads window, made at first use once this computer's engine
// is known, and the actions of download notifications that open a folder or
// the failed downloads; it keeps the local engine's total speeds of the last
// ten minutes for the window's graph. User-interface thread only.
class DownloadsWindowHost : public QObject {
    Q_OBJECT

public:
    // `history` outlives the host.
    DownloadsWindowHost(DesktopNotifier& notifier, DownloadHistory& history);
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
    // One status poll's speeds, taken at `when`. Until the window is made, a
    // sample costs little more than the ring write; a shown graph repaints.
    void addSpeedSample(const GlobalStatus& status, SpeedSampler::Clock::time_point when);
    const SpeedHistory& speeds() const { return m_speeds; }
    // The categories and their folders, for the window now and when it is
    // made.
    void setCategories(const CategoryList& list, const CategoryFolders& folders);
    // Whether the limited speeds are on by hand, shown by the window's
    // switch.
    void setSpeedLimited(bool limited);

signals:
    // The window's own signals, passed on.
    void addRequested(const QStringList& lines);
    void linksDropped(const QStringList& lines);
    void speedLimitToggled(bool limited);
    void startAtRequested(const QStringList& gids, qint64 when);

private:
    DownloadHistory& m_history;
    SpeedHistory m_speeds;
    SpeedSampler m_sampler{m_speeds};
    std::unique_ptr<FileManager> m_fileManager;
    RpcClient* m_rpc = nullptr;
    const AppPaths* m_paths = nullptr;
    CategoryList m_categories = CategoryList::builtIns();
    CategoryFolders m_folders{{}, false, {}};
    bool m_speedLimited = false;
    std::unique_ptr<DownloadsWindow> m_window;
};

}  // namespace vexel
