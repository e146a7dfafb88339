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
// answers, the fallback shows the notice instead. A copied link is offered
// only where the server has actions: without its button it is no use.
// User-interface thread only.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& text, int timeoutMs)>;

    static constexpr const char* kOpenFolderAction = "open-folder";
    static constexpr const char* kDefaultAction = "default";
    static constexpr const char* kDownloadLinkAction = "download-link";
    // A longer link is shown with its middle left out.
    static constexpr int kMaxShownLinkLength = 100;

    // Without a connection the session bus is used, reached at the first notice.
    explicit DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus = {},
                             QObject* parent = nullptr);

    // Returns at once; the server's answer is awaited without blocking.
    void notify(const QString& text, int timeoutMs);
    // Returns at once. The server's capabilities are asked once, without
    // blocking; notices sent meanwhile wait for the answer.
    void notifyDownload(const DownloadNotice& notice);
    // "Download with Vexel?" and the link, with a "Download" action that comes
    // back as linkDownloadRequested. Returns at once; without a server that
    // has actions nothing is shown, and that is logged once.
    void offerLink(const QString& link, int timeoutMs);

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
    // "Download" on a copied link's offer.
    void linkDownloadRequested(const QString& link);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    // What a notification's actions act on: a download, or an offered link.
    struct ActionTarget {
        DownloadNotice notice;
        QString link;
    };
    // One Notify call; the fallback shows `text` when no server answers and
    // `fallBack` is set.
    struct Message {
        QString summary;
        QString text;
        int timeoutMs = 0;
        QStringList actions;
        QVariantMap hints;
        std::optional<ActionTarget> actionTarget;
        bool fallBack = true;
    };

    QDBusConnection bus() const;
    void subscribe();
    // Runs `send` once the server's capabilities are known.
    void whenCapabilitiesKnown(std::function<void()> send);
    void askCapabilities();
    void send(Message message);
    void sendDownload(const DownloadNotice& notice);
    void sendLinkOffer(const QString& link, int timeoutMs);

    Fallback m_fallback;
    std::optional<QDBusConnection> m_bus;
    QString m_appIcon;
    bool m_subscribed = false;
    // Cached after the first answer; unset until then, and after a failed
    // question (the server may start later).
    std::optional<bool> m_serverHasActions;
    // The server reads the text as markup, so a link's "&" must be escaped.
    bool m_serverHasMarkup = false;
    bool m_askingCapabilities = false;
    std::vector<std::function<void()>> m_waitingForCapabilities;
    bool m_noActionsLogged = false;
    // Notification id -> what its actions act on; dropped when the server
    // reports the notification closed.
    std::map<uint, ActionTarget> m_actionTargets;
};

}  // namespace vexel
