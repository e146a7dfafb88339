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
    // Object names of the controls.
    static constexpr const char* kMainPageButton = "mainPageButton";
    static constexpr const char* kTutorialsButton = "tutorialsButton";
    static constexpr const char* kFeedbackButton = "feedbackButton";
    static constexpr const char* kSponsorButton = "sponsorButton";
    static constexpr const char* kDeveloperModeBox = "developerModeBox";

    // `language` lays the dialog out: the sponsor button is shown in Chinese
    // only.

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
