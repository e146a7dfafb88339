// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace vexel {

// Tells when logind announces that the machine woke from sleep
// (PrepareForSleep(false)): timers kept by the wall clock may have passed
// while it slept. Only the signal sent by the owner of logind's name counts.
//
// Thread note: user-interface thread only.
class LogindSleepWatch : public QObject {
    Q_OBJECT

public:
    explicit LogindSleepWatch(QObject* parent = nullptr);

    // Subscribes to logind's signal; false when the bus cannot be reached.
    bool start(QDBusConnection bus = QDBusConnection::systemBus());

signals:
    void resumed();

private slots:
    void onPrepareForSleep(bool starting);
};

}  // namespace vexel
