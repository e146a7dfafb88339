// SPDX-License-Identifier: MIT
#include "app/XWaylandChoice.h"
#include <cstdlib>

namespace vexel {

namespace {

// Selects Qt's xcb platform when both display variables are non-empty and QT_QPA_PLATFORM is unset
// or empty.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool preferXWayland() {
    if (!isSet("WAYLAND_DISPLAY") || !isSet("DISPLAY") || isSet("QT_QPA_PLATFORM")) {
        return false;
    }
    // Overwriting is needed because an existing but empty variable counts as unset.
    return ::setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
}

}  // namespace vexel
