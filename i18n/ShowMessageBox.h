// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QWidget;

namespace vexel {

// The one way the program shows a message box: modal to `owner`, its buttons in
// the chosen language. `style` and the answer use the MessageStyle and
// MessageAnswer values of app/UserPrompt.h. User-interface thread only.
int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, int style);

}  // namespace vexel
