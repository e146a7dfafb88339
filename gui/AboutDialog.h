// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vexel {

// The about box: the program's icon, its name and version, and a short line
// on what it is.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // Object names of the controls.
    static constexpr const char* kOkButton = "okButton";
    static constexpr const char* kIconLabel = "iconLabel";

    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vexel
