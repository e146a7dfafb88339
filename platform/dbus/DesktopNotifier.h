// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/DownloadNotice.h"

namespace vexel {

// Shows notices as desktop notifications (org.freedesktop.Notifications on the
// session bus), app name and title "Vexel", marked as this program's
// ("desktop-entry" hint, app icon). Download notices carry a category, and,
// where the server offers actions, "Open folder" and a default action, whose
// invocations come back as the signals below. When no notification server
// answers, the fallback shows the notice instead. User-interface thread only.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& text, int timeoutMs)>;

    static constexpr const char* kOpenFolderAction = "open-folder";
    static constexpr const char* kDefaultAction = "default";

    // Without a connection the session bus is used, reached at the first notice.
    explicit DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus = {},
                             QObject* parent = nullptr);

    // Returns at once; the server's answer is awaited without blocking.
    void notify(const QString& text, int timeoutMs);
    // Returns at once. The server's capabilities are asked once, without
    // blocking; notices sent meanwhile wait for the answer.
    void notifyDownload(const DownloadNotice& notice);

    // The "app_icon" sent: the theme name "vexel" when an icon theme folder
    // has it, else the file URI of the program's own PNG.
    static QString appIcon();

signals:
    // "Open folder" on a finished download's notification.
    void openFolderRequested(const QString& path);
    // The default action of a finished download's notification.
    void downloadsWindowRequested();
    // The default action of a failed download's notification.
    void failedDownloadsRequested();

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus() const;
    void subscribe();
    void askCapabilities();
    void send(const QString& text, int timeoutMs, const QStringList& actions,
              const QVariantMap& hints, std::optional<DownloadNotice> actionTarget);
    void sendDownload(const DownloadNotice& notice);

    Fallback m_fallback;
    std::optional<QDBusConnection> m_bus;
    QString m_appIcon;
    bool m_subscribed = false;
    // Cached after the first answer; unset until then, and after a failed
    // question (the server may start later).
    std::optional<bool> m_serverHasActions;
    bool m_askingCapabilities = false;
    std::vector<DownloadNotice> m_waitingForCapabilities;
    // Notification id -> the notice whose actions it shows; dropped when the
    // server reports the notification closed.
    std::map<uint, DownloadNotice> m_actionTargets;
};

}  // namespace vexel
