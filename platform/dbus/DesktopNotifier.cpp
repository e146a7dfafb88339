// SPDX-License-Identifier: MIT
#include "platform/dbus/DesktopNotifier.h"
#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "base/AppPaths.h"
#include "base/Logger.h"
#include "base/Translator.h"

namespace vexel {

namespace {

// Turns each notice into a Message and sends it with one asynchronous Notify call. Download
// notices and link offers first pass through whenCapabilitiesKnown, because their content depends
// on what the server supports; plain notices go straight to send. The id in the server's reply
// becomes the key under which m_actionTargets keeps what the buttons act on, and the server's
// later signals look it up there and come out as Qt signals. Replies arrive through the event
// loop, so the shared state needs no lock.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kIconName = QStringLiteral("vexel");

// More notifications than this waiting for their close are from a server
// that never reports closing; the oldest go first.
constexpr std::size_t kMaxActionTargets = 64;

// The data folders in XDG order, the user's own first. An unset variable and an empty one both get
// the default. Empty parts are skipped, so "/a::/b" gives two folders; an empty one would make
// themeHasIcon look in "/icons/hicolor" at the root.
QStringList dataDirs() {
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    dirs << (system.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : system)
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// One match in any size folder is enough, as the server chooses the size itself. A data folder
// without a hicolor theme lists no sizes and is passed over.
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

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The result, with its ellipsis, is exactly maxLength characters when the text is longer. For 100,
// head is 99 * 2 / 3 = 66 and tail is 33, and 66 + 1 + 33 = 100.
QString elided(const QString& text, int maxLength) {
    if (text.size() <= maxLength) {
        return text;
    }
    // The start names the site, the end mostly the file.
    const int head = (maxLength - 1) * 2 / 3;
    const int tail = maxLength - 1 - head;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString categoryOf(const DownloadNotice& notice) {
    return notice.kind == NoticeKind::Finished ? QStringLiteral("transfer.complete")
                                               : QStringLiteral("transfer.error");
}

}  // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus,
                                 QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback)), m_bus(std::move(bus)) {}

// Falls back to the theme name when neither file exists, so the result is never empty and send
// works it out only once.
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
            // The URI is percent-encoded, so a space in the folder name becomes %20 and the text
            // is plain ASCII, which fromLatin1 converts without loss.
            return QString::fromLatin1(
                QUrl::fromLocalFile(QFileInfo(candidate).canonicalFilePath()).toEncoded());
        }
    }
    return kIconName;
}

QDBusConnection DesktopNotifier::bus() const {
    return m_bus ? *m_bus : QDBusConnection::sessionBus();
}

// Has no actions, so it need not wait for the capabilities.
void DesktopNotifier::notify(const QString& text, int timeoutMs) {
    send(Message{QStringLiteral("Vexel"), text, timeoutMs, {}, {}, std::nullopt, true});
}

void DesktopNotifier::notifyDownload(const DownloadNotice& notice) {
    whenCapabilitiesKnown([this, notice] { sendDownload(notice); });
}

void DesktopNotifier::offerLink(const QString& link, int timeoutMs) {
    whenCapabilitiesKnown([this, link, timeoutMs] { sendLinkOffer(link, timeoutMs); });
}

// Runs `send` at once when the answer is cached, else queues it. The queue also runs after a
// failed question, so `send` must cope with m_serverHasActions still being unset.
void DesktopNotifier::whenCapabilitiesKnown(std::function<void()> send) {
    if (m_serverHasActions.has_value()) {
        send();
        return;
    }
    m_waitingForCapabilities.push_back(std::move(send));
    askCapabilities();
}

// At most one question is under way; notices that come meanwhile only join the queue.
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
                // On an error both flags stay as they were. The waiting notices then go out
                // without actions, and the next download or link asks again.
                if (!reply.isError()) {
                    m_serverHasActions = reply.value().contains(QStringLiteral("actions"));
                    m_serverHasMarkup = reply.value().contains(QStringLiteral("body-markup"));
                }
                // The queue is emptied before anything runs, so a callback that queued another
                // would not disturb this loop.
                std::vector<std::function<void()>> waiting;
                waiting.swap(m_waitingForCapabilities);
                for (const auto& send : waiting) {
                    send();
                }
            });
}

// Unknown capabilities count as no actions. The actions list holds pairs, a key followed by its
// label, so both must be added together.
void DesktopNotifier::sendDownload(const DownloadNotice& notice) {
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), categoryOf(notice));
    QStringList actions;
    if (m_serverHasActions.value_or(false)) {
        actions << QString::fromLatin1(kDefaultAction) << translated("downloads_title");
        if (notice.kind == NoticeKind::Finished && !notice.path.empty()) {
            actions << QString::fromLatin1(kOpenFolderAction) << translated("notice_open_folder");
        }
    }
    // Without actions there is no target, so send neither subscribes nor remembers the notice.
    send(Message{QStringLiteral("Vexel"), QString::fromStdString(notice.text), notice.timeoutMs,
                 actions, hints,
                 actions.isEmpty() ? std::nullopt : std::optional(ActionTarget{notice, {}}), true});
}

void DesktopNotifier::sendLinkOffer(const QString& link, int timeoutMs) {
    if (!m_serverHasActions.value_or(false)) {
        // exchange returns the old value, so only the first call logs.
        if (!std::exchange(m_noActionsLogged, true)) {
            logLine(
                "clipboard info(offerLink): the notification server offers no actions; copied "
                "links are not offered");
        }
        return;
    }
    const QString shown = elided(link, kMaxShownLinkLength);
    const QStringList actions = {QString::fromLatin1(kDownloadLinkAction),
                                 translated("clipboard_download")};
    // The link is shortened before it is escaped, so the cut cannot split an entity such as
    // "&amp;" and the limit counts visible characters. The target keeps the full link. The last
    // field turns the fallback off, since a plain notice would have no button.
    send(Message{translated("clipboard_offer"),
                 m_serverHasMarkup ? shown.toHtmlEscaped() : shown,
                 timeoutMs,
                 actions,
                 {},
                 ActionTarget{{}, link},
                 false});
}

void DesktopNotifier::send(Message message) {
    if (m_appIcon.isEmpty()) {
        m_appIcon = appIcon();
    }
    // Subscribing comes before Notify, so the signals are already listened for when the user can
    // first press a button.
    if (message.actionTarget) {
        subscribe();
    }
    QVariantMap hints = message.hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vexel"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and types must match Notify's signature. The 0u is the id of a notification to
    // replace, and zero means a new one; it has to be unsigned.
    call << QStringLiteral("Vexel") << 0u << m_appIcon << message.summary << message.text
         << message.actions << hints << message.timeoutMs;
    // The watcher is a child of this object, so an answer that comes after the notifier is gone
    // runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, message = std::move(message)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                // A failed call has no id to remember, so the handler ends here, whether or not
                // the fallback was used.
                if (reply.isError()) {
                    if (m_fallback && message.fallBack) {
                        m_fallback(message.text, message.timeoutMs);
                    }
                    return;
                }
                if (message.actionTarget) {
                    m_actionTargets[reply.value()] = *message.actionTarget;
                    // The map is sorted by id, so begin() is the lowest id, which is the oldest
                    // while the server counts upwards. A 65th entry pushes out one.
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

// Ids without a target, such as those of plain notices, are ignored. A target with a link is an
// offer and answers only to the download action; any other target is a download.
void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    const auto found = m_actionTargets.find(id);
    if (found == m_actionTargets.end()) {
        return;
    }
    const DownloadNotice& notice = found->second.notice;
    if (!found->second.link.isEmpty()) {
        if (actionKey == QLatin1String(kDownloadLinkAction)) {
            // The notification goes on its own; the link is not offered twice.
            const QString link = found->second.link;
            // Erasing destroys the stored link and leaves `notice` dangling, hence the copy above
            // and the return below.
            m_actionTargets.erase(found);
            emit linkDownloadRequested(link);
        }
        return;
    }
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

// Erasing an unknown id does nothing, so plain notices and offers already taken need no check.
void DesktopNotifier::onNotificationClosed(uint id, uint /*reason*/) {
    m_actionTargets.erase(id);
}

}  // namespace vexel
