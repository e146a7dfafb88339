// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace vexel {

// Tells when logind announces that the machine powers off or restarts
// (PrepareForShutdown(true)), so the program ends as on a logout while its
// engine can still save. Only the signal sent by the owner of logind's name
// counts: any program may send one with the same names.
//
// Thread note: user-interface thread only.
class LogindShutdownWatch : public QObject {
    Q_OBJECT

public:
    explicit LogindShutdownWatch(QObject* parent = nullptr);

    // Subscribes to logind's signal; false when the bus cannot be reached.
    bool start(QDBusConnection bus = QDBusConnection::systemBus());

signals:
    void shutdownAhead();

private slots:
    void onPrepareForShutdown(bool starting);
};

}  // namespace vexel
