// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

namespace vexel {

// The program's icon in the desktop's tray, tip "Vexel". A left click asks for
// the front-end, a right click for the menu. User-interface thread only.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);

    // Shows the icon; false when the desktop offers no tray right now (the
    // icon still appears when a tray starts later).
    bool addTrayIcon();
    // Whether a tray shows the icon now.
    static bool trayAvailable();
    void remove();
    QSystemTrayIcon& icon() { return m_icon; }

signals:
    void frontEndRequested();
    void menuRequested();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon m_icon;
};

}  // namespace vexel
