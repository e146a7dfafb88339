// SPDX-License-Identifier: MIT
#include "platform/dbus/LogindSleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>

#include "base/Logger.h"

namespace vexel {

// Holds the sleep lock as a file descriptor handed out by logind: inhibit asks for one with a
// blocking call, acquire keeps it and release drops it. The validity of m_lock is the only record
// of the lock, so no separate flag can disagree with it.
LogindSleepInhibitor::LogindSleepInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

// An error reply and an invalid descriptor both give nullopt.
std::optional<QDBusUnixFileDescriptor> LogindSleepInhibitor::inhibit(const QString& what) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << QStringLiteral("Vexel") << QString::fromUtf8(kReason)
         << QStringLiteral("block");
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::systemBus();
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call);
    if (!reply.isValid() || !reply.value().isValid()) {
        return std::nullopt;
    }
    return reply.value();
}

bool LogindSleepInhibitor::acquire() {
    if (held()) {
        return true;
    }
    auto lock = inhibit(QStringLiteral("sleep:idle"));
    // Asks again for sleep alone, so a refusal of the combined lock does not end the attempt.
    if (!lock) {
        lock = inhibit(QStringLiteral("sleep"));
    }
    if (!lock) {
        logLine("Power warning(acquire): the sleep inhibitor lock was refused");
        return false;
    }
    // This copy keeps the descriptor open after the local one goes.
    m_lock = *lock;
    return true;
}

void LogindSleepInhibitor::release() {
    // Dropping the last copy of the descriptor closes it, which ends the lock.
    m_lock = QDBusUnixFileDescriptor();
}

bool LogindSleepInhibitor::held() const {
    return m_lock.isValid();
}

}  // namespace vexel
