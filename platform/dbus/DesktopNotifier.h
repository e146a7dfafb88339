// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>

namespace vexel {

// Shows notices as desktop notifications (org.freedesktop.Notifications on the
// session bus), app name and title "Vexel". When no notification server
// answers, the fallback shows the notice instead. User-interface thread only.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& text, int timeoutMs)>;

    // Without a connection the session bus is used, reached at the first notice.
    explicit DesktopNotifier(Fallback fallback, std::optional<QDBusConnection> bus = {},
                             QObject* parent = nullptr);

    // Returns at once; the server's answer is awaited without blocking.
    void notify(const QString& text, int timeoutMs);

private:
    Fallback m_fallback;
    std::optional<QDBusConnection> m_bus;
};

}  // namespace vexel
