// SPDX-License-Identifier: MIT
#include "gui/MessageBox.h"
#include <memory>
#include <vector>

#include <QMessageBox>
#include <QPushButton>

#include "base/Translator.h"

namespace vexel {

namespace {

// Builds message boxes with buttons labelled in the chosen language and reads the answer back from
// them. Each button carries its answer as a property, and the box carries the one that holds when
// no button was clicked. messageAnswer depends on both, so it suits only boxes made by
// makeMessageBox. showMessageBox runs the whole course: build, wait, read, delete.
struct ButtonText {
    MessageAnswer answer;
    QMessageBox::ButtonRole role;
    const char* english;
    const char* chinese;
};

constexpr ButtonText kOk{MessageAnswer::Ok, QMessageBox::AcceptRole, "OK", "确定"};
constexpr ButtonText kCancel{MessageAnswer::Cancel, QMessageBox::RejectRole, "Cancel", "取消"};
constexpr ButtonText kYes{MessageAnswer::Yes, QMessageBox::YesRole, "Yes", "是"};
constexpr ButtonText kNo{MessageAnswer::No, QMessageBox::NoRole, "No", "否"};

QMessageBox::Icon iconFor(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    // Reached for None and for a value outside the enumeration; the switch has no default, so
    // compilers can warn about an enumerator that was added but not handled.
    return QMessageBox::NoIcon;
}

std::vector<ButtonText> buttonsFor(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return {kOk, kCancel};
        case MessageButtons::YesNo:
            return {kYes, kNo};
        case MessageButtons::Ok:
            break;
    }
    return {kOk};
}

}  // namespace

// A box with an owner is deleted along with it at the latest; without one, deleting it is up to
// the caller.
QMessageBox* makeMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                            MessageStyle style) {
    auto* box = new QMessageBox(iconFor(style.icon), QString::fromStdString(caption),
                                QString::fromStdString(text), QMessageBox::NoButton, owner);
    const Language language = Translator::global().language();
    // Holds for a box with OK alone. With a second button the loop replaces it by Cancel or No.
    MessageAnswer escapeAnswer = MessageAnswer::Ok;
    for (const auto& button : buttonsFor(style.buttons)) {
        const char* label = language == Language::Chinese ? button.chinese : button.english;
        auto* added = box->addButton(QString::fromUtf8(label), button.role);
        added->setProperty("answer", static_cast<int>(button.answer));
        if (button.answer == MessageAnswer::Cancel || button.answer == MessageAnswer::No) {
            box->setEscapeButton(added);
            escapeAnswer = button.answer;
        }
    }
    box->setProperty("escapeAnswer", static_cast<int>(escapeAnswer));
    // Set while the box is still hidden, since changing a window flag hides a widget that is
    // already shown.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

MessageAnswer messageAnswer(const QMessageBox& box) {
    const auto* clicked = box.clickedButton();
    // A Yes/No box that ended without a click thus answers No.
    const QVariant answer =
        clicked != nullptr ? clicked->property("answer") : box.property("escapeAnswer");
    return static_cast<MessageAnswer>(answer.toInt());
}

MessageAnswer showMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                             MessageStyle style) {
    // Deleting the box also takes it off its owner's list of children, so the owner does not
    // delete it again.
    const std::unique_ptr<QMessageBox> box(makeMessageBox(owner, text, caption, style));
    box->exec();
    return messageAnswer(*box);
}

}  // namespace vexel
