// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace vexel {

// Turns SIGTERM and SIGINT into a queued exitRequested() on the user-interface
// thread. The handler only writes a byte into a pipe; nothing else may run
// inside a signal handler.
class SignalExit : public QObject {
    Q_OBJECT

public:
    explicit SignalExit(QObject* parent = nullptr);
    ~SignalExit() override;

signals:
    void exitRequested();

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace vexel
