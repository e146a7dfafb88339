// SPDX-License-Identifier: MIT
#include "platform/dbus/LogindShutdownWatch.h"

#include "base/Logger.h"
#include "platform/dbus/LogindSignal.h"

namespace vexel {

// Relays logind's PrepareForShutdown signal as shutdownAhead: nothing arrives until start() has
// subscribed the slot, which passes on only a true argument.
LogindShutdownWatch::LogindShutdownWatch(QObject* parent) : QObject(parent) {}

bool LogindShutdownWatch::start(QDBusConnection bus) {
    // SLOT() turns the slot into text matched at run time, so renaming it or changing its bool
    // parameter still compiles but breaks the subscription.
    return connectLogindSignal(bus, "PrepareForShutdown", this, SLOT(onPrepareForShutdown(bool)));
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
