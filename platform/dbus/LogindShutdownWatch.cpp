// SPDX-License-Identifier: MIT
#include "platform/dbus/LogindShutdownWatch.h"

#include "base/Logger.h"

namespace vexel {

LogindShutdownWatch::LogindShutdownWatch(QObject* parent) : QObject(parent) {}

bool LogindShutdownWatch::start(QDBusConnection bus) {
    // With the service named, the bus delivers only what logind's own
    // connection sends.
    return bus.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForShutdown"), this,
                       SLOT(onPrepareForShutdown(bool)));
}

void LogindShutdownWatch::onPrepareForShutdown(bool starting) {
    // False comes when a shutdown was called off.
    if (!starting) {
        return;
    }
    logLine("power info(PrepareForShutdown): the system is shutting down; exiting");
    emit shutdownAhead();
}

}  // namespace vexel
