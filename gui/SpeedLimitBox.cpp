// SPDX-License-Identifier: MIT
#include "gui/SpeedLimitBox.h"

#include <QComboBox>

#include "base/Translator.h"
#include "core/settings/SpeedItems.h"

namespace vexel {

// Builds an editable box of speed limits and converts between its items and the stored limit
// texts, relying on the unlimited item being at index 0.
QComboBox* speedLimitBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(QString::fromStdString(translate("config_unlimited")));
    // Starts at 1 because the translated item above takes the place of entry 0, keeping both
    // numberings equal.
    for (std::size_t i = 1; i < kSpeedItems.size(); ++i) {
        box->addItem(QString::fromUtf8(kSpeedItems[i]));
    }
    return box;
}

void selectLimit(QComboBox* box, const std::string& limit) {
    // A limit without an item selects none.
    box->setCurrentIndex(speedItemForLimit(limit).value_or(-1));
}

std::optional<std::string> limitOf(const QComboBox* box) {
    // The first item says "Unlimited" in the user's language.
    if (box->currentText() == box->itemText(0)) {
        return std::string("0");
    }
    return limitForSpeedItem(box->currentText().toStdString());
}

}  // namespace vexel
