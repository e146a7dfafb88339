// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/UserPrompt.h"

class QMessageBox;
class QWidget;

namespace vexel {

// The program's message box: modal to `owner`, its buttons in the chosen
// language, kept above the floating window. The caller shows it.
QMessageBox* makeMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                            MessageStyle style);
// The answer of a box that was closed: the clicked button's, else the one
// Escape gives.
MessageAnswer messageAnswer(const QMessageBox& box);

// Shows the box and waits for the answer. User-interface thread only.
MessageAnswer showMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                             MessageStyle style);

}  // namespace vexel
