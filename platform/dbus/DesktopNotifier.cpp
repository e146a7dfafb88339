// SPDX-License-Identifier: MIT
#include "platform/dbus/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "base/AppPaths.h"
#include "base/Translator.h"

namespace vexel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kIconName = QStringLiteral("vexel");

// More notifications than this waiting for their close are from a server
// that never reports closing; the oldest go first.
constexpr std::size_t kMaxActionTargets = 64;

QStringList dataDirs() {
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    dirs << (system.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : system)
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

bool themeHasIcon() {
    for (const QString& dataDir : dataDirs()) {
        const QDir hicolor(dataDir + QStringLiteral("/icons/hicolor"));
        for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const char* file : {"apps/vexel.png", "apps/vexel.svg"}) {
                if (QFileInfo::exists(hicolor.filePath(size + QLatin1Char('/') + file))) {
                    return true;
                }
            }
        }
    }
    return false;
}

QString categoryOf(const DownloadNotice& notice) {
    return notice.kind == NoticeKind::Finished ? QStringLiteral("transfer.complete")
                                               : QStringLiteral("transfer.error");
}

}  // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus,
                                 QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback)), m_bus(std::move(bus)) {}

QString DesktopNotifier::appIcon() {
    // A theme name lets the server pick the size and follow the theme; a
    // program run from its build or portable folder is in no theme, so the
    // server gets the file shipped next to it.
    if (themeHasIcon()) {
        return kIconName;
    }
    const QDir exeDir = QFileInfo(QString::fromStdString(currentExecutablePath())).dir();
    const QString dataRoot = QString::fromStdString(installedDataRoot(exeDir.path().toStdString()));
    for (const QString& candidate :
         {exeDir.filePath(QStringLiteral("vexel.png")),
          dataRoot + QStringLiteral("/icons/hicolor/128x128/apps/vexel.png")}) {
        if (QFileInfo::exists(candidate)) {
            return QString::fromLatin1(
                QUrl::fromLocalFile(QFileInfo(candidate).canonicalFilePath()).toEncoded());
        }
    }
    return kIconName;
}

QDBusConnection DesktopNotifier::bus() const {
    return m_bus ? *m_bus : QDBusConnection::sessionBus();
}

void DesktopNotifier::notify(const QString& text, int timeoutMs) {
    send(text, timeoutMs, {}, {}, std::nullopt);
}

void DesktopNotifier::notifyDownload(const DownloadNotice& notice) {
    if (m_serverHasActions.has_value()) {
        sendDownload(notice);
        return;
    }
    m_waitingForCapabilities.push_back(notice);
    askCapabilities();
}

void DesktopNotifier::askCapabilities() {
    if (m_askingCapabilities) {
        return;
    }
    m_askingCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                m_askingCapabilities = false;
                const QDBusPendingReply<QStringList> reply = *finished;
                if (!reply.isError()) {
                    m_serverHasActions = reply.value().contains(QStringLiteral("actions"));
                }
                std::vector<DownloadNotice> waiting;
                waiting.swap(m_waitingForCapabilities);
                for (const DownloadNotice& notice : waiting) {
                    sendDownload(notice);
                }
            });
}

void DesktopNotifier::sendDownload(const DownloadNotice& notice) {
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), categoryOf(notice));
    QStringList actions;
    if (m_serverHasActions.value_or(false)) {
        actions << QString::fromLatin1(kDefaultAction)
                << QString::fromStdString(translate("downloads_title"));
        if (notice.kind == NoticeKind::Finished && !notice.path.empty()) {
            actions << QString::fromLatin1(kOpenFolderAction)
                    << QString::fromStdString(translate("notice_open_folder"));
        }
    }
    const QString text = QString::fromStdString(notice.text);
    send(text, notice.timeoutMs, actions, hints,
         actions.isEmpty() ? std::nullopt : std::optional(notice));
}

void DesktopNotifier::send(const QString& text, int timeoutMs, const QStringList& actions,
                           const QVariantMap& extraHints,
                           std::optional<DownloadNotice> actionTarget) {
    if (m_appIcon.isEmpty()) {
        m_appIcon = appIcon();
    }
    if (actionTarget) {
        subscribe();
    }
    QVariantMap hints = extraHints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vexel"));
    const QString name = QStringLiteral("Vexel");
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << name << 0u << m_appIcon << name << text << actions << hints << timeoutMs;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, text, timeoutMs, actionTarget](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (m_fallback) {
                        m_fallback(text, timeoutMs);
                    }
                    return;
                }
                if (actionTarget) {
                    m_actionTargets[reply.value()] = *actionTarget;
                    while (m_actionTargets.size() > kMaxActionTargets) {
                        m_actionTargets.erase(m_actionTargets.begin());
                    }
                }
            });
}

void DesktopNotifier::subscribe() {
    if (m_subscribed) {
        return;
    }
    // Once only: a second connect would deliver every action twice.
    m_subscribed = true;
    QDBusConnection connection = bus();
    // The server sends both to the program's own connection.
    connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                       SLOT(onActionInvoked(uint, QString)));
    connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                       SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    const auto found = m_actionTargets.find(id);
    if (found == m_actionTargets.end()) {
        return;
    }
    const DownloadNotice& notice = found->second;
    if (actionKey == QLatin1String(kOpenFolderAction)) {
        emit openFolderRequested(QString::fromStdString(notice.path));
    } else if (actionKey == QLatin1String(kDefaultAction)) {
        if (notice.kind == NoticeKind::Failed) {
            emit failedDownloadsRequested();
        } else {
            emit downloadsWindowRequested();
        }
    }
}

void DesktopNotifier::onNotificationClosed(uint id, uint /*reason*/) {
    m_actionTargets.erase(id);
}

}  // namespace vexel
