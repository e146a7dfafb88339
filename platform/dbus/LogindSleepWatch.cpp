// SPDX-License-Identifier: MIT
#include "platform/dbus/LogindSleepWatch.h"

#include "base/Logger.h"
#include "platform/dbus/LogindSignal.h"

namespace vexel {

LogindSleepWatch::LogindSleepWatch(QObject* parent) : QObject(parent) {}

bool LogindSleepWatch::start(QDBusConnection bus) {
    return connectLogindSignal(bus, "PrepareForSleep", this, SLOT(onPrepareForSleep(bool)));
}

void LogindSleepWatch::onPrepareForSleep(bool starting) {
    // True comes as the machine goes to sleep: nothing to do before it.
    if (starting) {
        return;
    }
    logLine("power info(PrepareForSleep): the system woke from sleep");
    emit resumed();
}

}  // namespace vexel
