// SPDX-License-Identifier: MIT
#include "gui/NativeWayland.h"

#include <QGuiApplication>

namespace vexel {

// Compares only the start of Qt's platform name, so "wayland-egl" counts too.
bool runsNativelyOnWayland() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace vexel
