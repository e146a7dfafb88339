// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace vexel {

// Connects `slot` of `receiver` to logind's manager signal `name`. With the
// service named, the bus delivers only what logind's own connection sends:
// any other program may send a signal with the same names. False when the
// bus cannot be reached.
inline bool connectLogindSignal(QDBusConnection bus, const char* name, QObject* receiver,
                                const char* slot) {
    return bus.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(name),
                       receiver, slot);
}

}  // namespace vexel
