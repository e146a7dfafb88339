// SPDX-License-Identifier: MIT
#include "platform/dbus/LogindPowerControl.h"

#include <QDBusMessage>

namespace vexel {

// Makes one blocking call to logind and reports whether a normal reply came back; an error reply,
// a timeout and an unreachable bus all give false.
LogindPowerControl::LogindPowerControl(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool LogindPowerControl::powerOff() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::systemBus();
    // A reply means the request was accepted, not that the computer is already off.
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

}  // namespace vexel
