// SPDX-License-Identifier: MIT
#include "gui/StartAtDialog.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/DialogFlags.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The locale's short date and time, down to the minute: a download planned
// to the second is more than anyone asks for.
QString minuteFormat(const QLocale& locale) {
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QRegularExpression(QStringLiteral("[^a-zA-Z]*s+")));
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

QDateTime nextFullHour(const QDateTime& now) {
    return QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(60 * 60);
}

}  // namespace

StartAtDialog::StartAtDialog(std::time_t now, QWidget* parent) : QDialog(parent, kDialogFlags) {
    setObjectName(QStringLiteral("startAtDialog"));
    setWindowTitle(translated("start_at_caption"));

    const QDateTime shownNow = QDateTime::fromSecsSinceEpoch(now);
    m_edit = new QDateTimeEdit(nextFullHour(shownNow), this);
    m_edit->setObjectName(kTimeEdit);
    m_edit->setCalendarPopup(true);
    // The order and the clock the user's locale asks for, not the language
    // of Vexel's own texts.
    const QLocale locale = QLocale::system();
    m_edit->setLocale(locale);
    m_edit->setDisplayFormat(minuteFormat(locale));
    m_edit->setMinimumDateTime(shownNow);
    auto* label = new QLabel(translated("start_at_label"), this);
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
    const QDateTime shown = m_edit->dateTime();
    return static_cast<std::time_t>(
        QDateTime(shown.date(), QTime(shown.time().hour(), shown.time().minute()))
            .toSecsSinceEpoch());
}

std::optional<std::time_t> StartAtDialog::ask(QWidget* parent) {
    StartAtDialog dialog(static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch()), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenTime();
}

}  // namespace vexel
