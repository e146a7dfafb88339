// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace vexel {

// Shows a file or folder in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems on the session bus), with the item
// selected. Where no file manager answers, the fallback opens the folder
// instead. User-interface thread only.
class FileManager : public QObject {
    Q_OBJECT

public:
    // Receives the folder to open: the item's own folder for a file, the item
    // itself for a folder.
    using Fallback = std::function<void(const QString& folder)>;

    // Without a connection the session bus is used.
    explicit FileManager(Fallback fallback, std::optional<QDBusConnection> bus = {},
                         QObject* parent = nullptr);

    // Returns at once; the answer is awaited without blocking.
    void showItem(const QString& path);

private:
    Fallback m_fallback;
    std::optional<QDBusConnection> m_bus;
};

}  // namespace vexel
