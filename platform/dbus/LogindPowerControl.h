// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include <QDBusConnection>

#include "platform/PowerControl.h"

namespace vexel {

// Powers off through logind: org.freedesktop.login1.Manager.PowerOff(false) on
// the system bus, so no question is put to the user.
class LogindPowerControl : public PowerControl {
public:
    // The system bus is reached only when a power-off is asked for.
    LogindPowerControl() = default;
    explicit LogindPowerControl(QDBusConnection bus);

    // Thread: called on the worker thread; a blocking call on a connection that
    // Qt makes safe to use from any thread.
    bool powerOff() override;

private:
    std::optional<QDBusConnection> m_bus;
};

}  // namespace vexel
