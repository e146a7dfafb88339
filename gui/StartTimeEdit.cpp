// SPDX-License-Identifier: MIT
#include "gui/StartTimeEdit.h"

#include <QLocale>
#include <QRegularExpression>

namespace vexel {

namespace {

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

StartTimeEdit::StartTimeEdit(std::time_t now, QWidget* parent) : QDateTimeEdit(parent) {
    const QDateTime shownNow = QDateTime::fromSecsSinceEpoch(now);
    setCalendarPopup(true);
    // The order and the clock the user's locale asks for, not the language
    // of Vexel's own texts.
    const QLocale locale = QLocale::system();
    setLocale(locale);
    setDisplayFormat(minuteFormat(locale));
    setMinimumDateTime(shownNow);
    setDateTime(nextFullHour(shownNow));
}

std::time_t StartTimeEdit::chosenTime() const {
    const QDateTime shown = dateTime();
    return static_cast<std::time_t>(
        QDateTime(shown.date(), QTime(shown.time().hour(), shown.time().minute()))
            .toSecsSinceEpoch());
}

}  // namespace vexel
