// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "base/Translator.h"

namespace vexel {

// The about box: the program's icon, its name and version, and a short line
// on what it is.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 100;
    enum Control { kOk = 1, kIcon = 128 };

    explicit AboutDialog(Language language, QWidget* parent = nullptr);
};

}  // namespace vexel
