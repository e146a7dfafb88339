// SPDX-License-Identifier: MIT
// The "Start at" dialog: the next full hour to begin with, no time before
// now, and the time the user set given back on OK, nothing on Cancel.
#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/Translator.h"
#include "gui/StartAtDialog.h"

namespace vexel {
namespace {

// A moment in January 2027 in the local time zone, which is what QDateTime uses when given none.
// Full hours and midnight are thus those of the user's clock.
std::time_t local(int day, int hour, int minute, int second = 0) {
    return static_cast<std::time_t>(
        QDateTime(QDate(2027, 1, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

QDateTimeEdit* timeEdit(StartAtDialog& dialog) {
    return dialog.findChild<QDateTimeEdit*>(StartAtDialog::kTimeEdit);
}

TEST(StartAtDialog, OffersTheNextFullHourAndNoTimeBeforeNow) {
    // On the full hour the offer is a whole hour ahead, one second before the next hour it is that
    // second ahead, and after 23:00 it moves to the next day.
    const struct {
        std::time_t now;
        std::time_t shown;
    } cases[] = {
        {local(4, 12, 0), local(4, 13, 0)},
        {local(4, 12, 59, 59), local(4, 13, 0)},
        {local(4, 23, 30), local(5, 0, 0)},
    };
    for (const auto& c : cases) {
        StartAtDialog dialog(c.now);
        EXPECT_EQ(dialog.chosenTime(), c.shown) << c.now;
        ASSERT_NE(timeEdit(dialog), nullptr);
        EXPECT_TRUE(timeEdit(dialog)->calendarPopup());
        // An hour before now lies below the edit's minimum, so the edit puts the minimum in its
        // place: for 12:59:59 that is 12:59:00.
        timeEdit(dialog)->setDateTime(QDateTime::fromSecsSinceEpoch(c.now - 3600));
        // On the whole minute of now.
        EXPECT_EQ(dialog.chosenTime(), c.now - c.now % 60) << c.now;
    }
}

TEST(StartAtDialog, GivesTheTimeSetOnOkAndNothingOnCancel) {
    StartAtDialog dialog(local(4, 12, 10));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    timeEdit(dialog)->setDateTime(QDateTime::fromSecsSinceEpoch(local(9, 7, 45)));
    QTest::mouseClick(dialog.findChild<QPushButton*>(StartAtDialog::kOkButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenTime(), local(9, 7, 45));

    // Asked modally, as the menus do.
    const auto answer = [](const char* button) {
        // Queued before ask() blocks, the click is delivered by the dialog's own event loop, when
        // the dialog is the active modal widget.
        QTimer::singleShot(0, [button] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            QTest::mouseClick(shown->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        return StartAtDialog::ask(nullptr);
    };
    EXPECT_EQ(answer(StartAtDialog::kCancelButton), std::nullopt);
    // ask() is given no time and goes by the real clock, so the result is checked by its limits:
    // asked at 14:20 it gives 15:00, on minute 0, later than now and at most 3600 seconds away.
    const std::optional<std::time_t> ok = answer(StartAtDialog::kOkButton);
    ASSERT_TRUE(ok);
    const QDateTime chosen = QDateTime::fromSecsSinceEpoch(*ok);
    EXPECT_EQ(chosen.time().minute(), 0);
    EXPECT_GT(*ok, std::time(nullptr));
    EXPECT_LE(*ok, std::time(nullptr) + 3600);
}

}  // namespace
}  // namespace vexel
