// SPDX-License-Identifier: MIT
#include "i18n/ShowMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "app/UserPrompt.h"
#include "i18n/Translator.h"

namespace vexel {

namespace {

// Shows a modal message box whose icon and buttons are decoded from one style number, and returns
// the chosen button's answer code. Each table entry ties an answer to its role and its two labels;
// the answer travels on the button as a property and is read back after the box closes.
struct ButtonText {
    int answer;
    QMessageBox::ButtonRole role;
    const char* english;
    const char* chinese;
};

constexpr ButtonText kOk{MessageAnswer::Ok, QMessageBox::AcceptRole, "OK", "确定"};
constexpr ButtonText kCancel{MessageAnswer::Cancel, QMessageBox::RejectRole, "Cancel", "取消"};
constexpr ButtonText kYes{MessageAnswer::Yes, QMessageBox::YesRole, "Yes", "是"};
constexpr ButtonText kNo{MessageAnswer::No, QMessageBox::NoRole, "No", "否"};

QMessageBox::Icon iconFor(int style)
{
    // Bits 4 to 7 choose the icon and bits 0 to 3 the buttons: a style of 0x24 is matched as 0x20
    // here and as 0x04 in `buttonsFor`.
    switch (style & 0xF0) {
    case MessageStyle::IconError:
        return QMessageBox::Critical;
    case MessageStyle::IconQuestion:
        return QMessageBox::Question;
    case MessageStyle::IconWarning:
        return QMessageBox::Warning;
    case MessageStyle::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

std::vector<ButtonText> buttonsFor(int style)
{
    switch (style & 0x0F) {
    case MessageStyle::OkCancel:
        return {kOk, kCancel};
    case MessageStyle::YesNo:
        return {kYes, kNo};
    default:
        // Any other button value still gets OK, so the box is never without a button.
        return {kOk};
    }
}

}  // namespace

int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, int style)
{
    QMessageBox box(iconFor(style), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, owner);
    const bool chinese = isChineseLocale();
    // Stands when the box has neither Cancel nor No.
    int escapeAnswer = MessageAnswer::Ok;
    for (const auto& button : buttonsFor(style)) {
        auto* added = box.addButton(QString::fromUtf8(chinese ? button.chinese : button.english),
                                    button.role);
        added->setProperty("answer", button.answer);
        if (button.answer == MessageAnswer::Cancel || button.answer == MessageAnswer::No) {
            // Makes Escape and closing the window count as the declining button.
            box.setEscapeButton(added);
            escapeAnswer = button.answer;
        }
    }
    // Set before `exec()`, since changing a window flag hides a window already shown.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    const auto* clicked = box.clickedButton();
    // `clickedButton()` can be null when the box closed without a button press.
    return clicked != nullptr ? clicked->property("answer").toInt() : escapeAnswer;
}

}  // namespace vexel
