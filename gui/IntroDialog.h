// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "base/Translator.h"

class QCheckBox;

namespace vexel {

// The introduction dialog: what the program is, buttons to the project's
// pages, the sponsor dialog (Chinese only) and the "Developer Mode" box. The
// close box and Enter take the box into developerModeValue(); Escape leaves
// the value as it was.
class IntroDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 138;
    enum Control {
        kMainPage = 1000,
        kTutorials = 1013,
        kFeedback = 1017,
        kSponsor = 1031,
        kDeveloperMode = 1027,
    };

    explicit IntroDialog(Language language, QWidget* parent = nullptr);

    int developerModeValue() const { return m_developerModeValue; }
    void setDeveloperModeValue(int value) { m_developerModeValue = value; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void takeControls();

    Language m_language;
    int m_developerModeValue = 0;
    QCheckBox* m_developerMode = nullptr;
};

}  // namespace vexel
