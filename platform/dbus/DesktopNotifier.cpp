// SPDX-License-Identifier: MIT
#include "platform/dbus/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vexel {

DesktopNotifier::DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus,
                                 QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback)), m_bus(std::move(bus)) {}

void DesktopNotifier::notify(const QString& text, int timeoutMs) {
    const QString name = QStringLiteral("Vexel");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << name << 0u << QString() << name << text << QStringList() << QVariantMap() << timeoutMs;
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, text, timeoutMs](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError() && m_fallback) {
                    m_fallback(text, timeoutMs);
                }
            });
}

}  // namespace vexel
