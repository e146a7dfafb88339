// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include "platform/SleepInhibitor.h"

namespace vexel {

// A logind inhibitor lock: Inhibit("sleep:idle", "Vexel", reason, "block"),
// and "sleep" alone when logind refuses that. The lock lives as long as the
// file descriptor logind returned stays open. User-interface thread only.
class LogindSleepInhibitor : public SleepInhibitor {
public:
    static constexpr const char* kReason = "Vexel keeps the computer awake while it downloads";

    // The system bus is reached only when the lock is first taken.
    LogindSleepInhibitor() = default;
    explicit LogindSleepInhibitor(QDBusConnection bus);

    bool acquire() override;
    void release() override;
    bool held() const override;

private:
    std::optional<QDBusUnixFileDescriptor> inhibit(const QString& what) const;

    std::optional<QDBusConnection> m_bus;
    QDBusUnixFileDescriptor m_lock;
};

}  // namespace vexel
