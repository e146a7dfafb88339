// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

namespace vexel {

// The program's dialogs: a caption, a system menu and a close box, no
// minimise or maximise box.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace vexel
