// SPDX-License-Identifier: MIT
#include "gui/TrayIcon.h"

#include "gui/TrayIconArt.h"

namespace vexel {

// Owns the tray icon and turns its activation signal into requests for the front-end or the menu,
// leaving the response to whoever connects.
TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(trayIconArt()) {
    m_icon.setToolTip(QStringLiteral("Vexel"));
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
}

bool TrayIcon::addTrayIcon() {
    m_icon.show();
    return trayAvailable();
}

bool TrayIcon::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::remove() {
    m_icon.hide();
}

// Other reasons, such as a double or middle click, emit nothing.
void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        emit frontEndRequested();
    } else if (reason == QSystemTrayIcon::Context) {
        emit menuRequested();
    }
}

}  // namespace vexel
