// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace vexel {

// The desktop theme's icon of this freedesktop name (list-add,
// media-playback-pause, media-playback-start, edit-delete, edit-clear), or,
// on a desktop without an icon theme, one that ships with the program.
QIcon toolIcon(const char* themeName);
// The same icon twice, one behind the other, for the action on every
// download ("Pause all" beside "Pause").
QIcon toolIconForAll(const char* themeName);

}  // namespace vexel
