// SPDX-License-Identifier: MIT
#include "platform/dbus/FileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace vexel {

namespace {

// A file manager started by D-Bus activation answers within a few seconds;
// the folder opens anyway after this.
constexpr int kShowItemsTimeoutMs = 5000;

}  // namespace

// An empty fallback is allowed; a failed call then goes unanswered.
FileManager::FileManager(Fallback fallback, std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback)), m_bus(std::move(bus)) {}

// Asks the file manager with an asynchronous call and opens the folder through the fallback only
// on an error reply or a timeout. An empty path does nothing.
void FileManager::showItem(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, not paths, so even a single item is wrapped in a list.
    call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())} << QString();
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (!finished->isError() || !m_fallback) {
                    return;
                }
                const QFileInfo item(path);
                // For /home/u/a.iso the fallback gets /home/u. A path that no longer exists is not
                // a folder either, so its parent is opened.
                m_fallback(item.isDir() ? item.absoluteFilePath() : item.absolutePath());
            });
}

}  // namespace vexel
