// SPDX-License-Identifier: MIT
#include "gui/StartAtDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/DialogFlags.h"
#include "gui/StartTimeEdit.h"

namespace vexel {

namespace {

// Asks for a start time and returns it as seconds since the epoch. ask() is the whole round trip:
// it reads the clock, runs the dialog modally and fetches the result from chosenTime(). The time
// itself, with its minimum and its rounding to the minute, belongs to StartTimeEdit; the dialog
// adds the label and the buttons.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

StartAtDialog::StartAtDialog(std::time_t now, QWidget* parent) : QDialog(parent, kDialogFlags) {
    setObjectName(QStringLiteral("startAtDialog"));
    setWindowTitle(translated("start_at_caption"));

    m_edit = new StartTimeEdit(now, this);
    m_edit->setObjectName(kTimeEdit);
    auto* label = new QLabel(translated("start_at_label"), this);
    // A shortcut letter marked with & in the label's text then moves the focus to the time field.
    label->setBuddy(m_edit);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(translated("start_at_ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(kOkButton);
    ok->setDefault(true);
    buttons->addButton(translated("start_at_cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(kCancelButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_edit->setFocus();
}

std::time_t StartAtDialog::chosenTime() const {
    return m_edit->chosenTime();
}

std::optional<std::time_t> StartAtDialog::ask(QWidget* parent) {
    // The clock is read once, as the dialog opens: at 14:20 it offers 15:00.
    StartAtDialog dialog(static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch()), parent);
    // Escape and closing the window reject the dialog as well, so they count as cancelling.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenTime();
}

}  // namespace vexel
