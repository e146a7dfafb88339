// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

class QComboBox;
class QWidget;

namespace vexel {

// The editable box of a speed limit: "Unlimited" and the fixed speeds, as the
// Speed page and the limited pair of the speed plan show them.
QComboBox* speedLimitBox(QWidget* parent, const char* name);
// Selects the item that shows `limit` ("0", "1M", ...); no item when none
// matches.
void selectLimit(QComboBox* box, const std::string& limit);
// The limit of the selected item; nothing for a text that is no item.
std::optional<std::string> limitOf(const QComboBox* box);

}  // namespace vexel
