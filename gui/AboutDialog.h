// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vexel {

// The about box: the program's icon, product line and a second short line.
// It exists in Chinese only.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 100;

    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vexel
