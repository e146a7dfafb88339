// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QList>

namespace vexel {

// The sizes panels ask tray icons for.
inline const QList<int> kTrayIconSizes = {16, 22, 24, 32};

// The tray icon, drawn for each panel size at device resolution: a green disc
// with a white arrow, ringed by a dark outline, so it stands out on light and
// dark panels alike.
QIcon trayIconArt();

}  // namespace vexel
