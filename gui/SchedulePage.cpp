// SPDX-License-Identifier: MIT
#include "gui/SchedulePage.h"
#include <algorithm>
#include <initializer_list>
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "core/schedule/SpeedPlan.h"
#include "gui/SpeedLimitBox.h"
#include "gui/SpeedPlanGrid.h"

namespace vexel {

namespace {

using Mode = QueueSchedule::Mode;

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The mode box's items, in the order of their indexes.
constexpr std::pair<Mode, const char*> kModes[] = {
    {Mode::Off, "schedule_mode_off"},
    {Mode::Weekly, "schedule_mode_weekly"},
    {Mode::Once, "schedule_mode_once"},
};

QLabel* wrappedNote(const char* key, QWidget* parent) {
    auto* note = new QLabel(translated(key), parent);
    note->setWordWrap(true);
    return note;
}

QTimeEdit* timeEdit(const char* name, const char* key, QWidget* parent) {
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(translated(key));
    return edit;
}

// Minutes since midnight, the unit the schedule is stored in: 22:30 gives 22 * 60 + 30 = 1350.
int minuteOf(const QTimeEdit* edit) {
    return edit->time().hour() * 60 + edit->time().minute();
}

// The reverse of minuteOf: 1350 gives hour 22, minute 30. The minute must lie in 0 to 1439, as
// 1440 would give hour 24, which is no valid QTime.
QTime timeOf(int minute) {
    return QTime(minute / 60, minute % 60);
}

}  // namespace

SchedulePage::SchedulePage(QWidget* parent) : QWidget(parent) {
    // Made in tab order.
    auto* queue = new QGroupBox(translated("schedule_queue"), this);
    auto* modeLabel = new QLabel(translated("schedule_mode"), queue);
    m_mode = new QComboBox(queue);
    m_mode->setObjectName(kMode);
    // An item's index is its place in kModes. The other methods look the mode up by that index, so
    // the items must be added in this order and none left out.
    for (const auto& [mode, key] : kModes) {
        m_mode->addItem(translated(key));
    }
    modeLabel->setBuddy(m_mode);
    auto* days = new QHBoxLayout;
    const QLocale locale;
    for (int day = 0; day < 7; ++day) {
        // QLocale numbers the days from 1 for Monday while the array starts at 0, so m_days[0] is
        // Monday and its object name ends in 1.
        m_days[day] = new QCheckBox(locale.dayName(day + 1, QLocale::ShortFormat), queue);
        m_days[day]->setObjectName(QString::fromLatin1(kDayPrefix) + QString::number(day + 1));
        m_days[day]->setAccessibleName(locale.dayName(day + 1, QLocale::LongFormat));
        days->addWidget(m_days[day]);
    }
    days->addStretch();
    auto* fromLabel = new QLabel(translated("schedule_from"), queue);
    m_start = timeEdit(kStart, "schedule_from", queue);
    fromLabel->setBuddy(m_start);
    auto* toLabel = new QLabel(translated("schedule_to"), queue);
    m_stop = timeEdit(kStop, "schedule_to", queue);
    toLabel->setBuddy(m_stop);

    auto* plan = new QGroupBox(translated("plan_group"), this);
    auto* limits = new QGridLayout;
    int line = 0;
    // Each tuple holds the address of a member, so one pass makes a box, stores it in that member
    // and puts it beside its label.
    for (const auto& [box, name, key] :
         {std::tuple{&m_limitedDownload, kLimitedDownload, "plan_limited_download"},
          {&m_limitedUpload, kLimitedUpload, "plan_limited_upload"}}) {
        auto* title = new QLabel(translated(key), plan);
        *box = speedLimitBox(plan, name);
        title->setBuddy(*box);
        limits->addWidget(title, line, 0);
        limits->addWidget(*box, line, 1);
        ++line;
    }
    // The empty third column takes the spare width, which keeps the boxes next to their labels.
    limits->setColumnStretch(2, 1);
    m_planOn = new QCheckBox(translated("plan_on"), plan);
    m_planOn->setObjectName(kPlanOn);
    m_grid = new SpeedPlanGrid(plan);
    m_grid->setAccessibleName(translated("plan_grid"));

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(m_mode);
    modeRow->addStretch();
    auto* timeRow = new QHBoxLayout;
    for (QWidget* each : std::initializer_list<QWidget*>{fromLabel, m_start, toLabel, m_stop}) {
        timeRow->addWidget(each);
    }
    timeRow->addStretch();
    auto* queueLayout = new QVBoxLayout(queue);
    queueLayout->addLayout(modeRow);
    queueLayout->addLayout(days);
    queueLayout->addLayout(timeRow);

    auto* planLayout = new QVBoxLayout(plan);
    planLayout->addLayout(limits);
    planLayout->addWidget(m_planOn);
    planLayout->addWidget(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The notes stay outside the frames: a frame is as tall as its
    // contents ask at any width, a wrapped text is not.
    layout->addWidget(queue);
    layout->addWidget(wrappedNote("schedule_note", this));
    layout->addWidget(plan);
    layout->addWidget(wrappedNote("plan_note", this));
    connect(m_mode, &QComboBox::currentIndexChanged, this, &SchedulePage::modeChosen);
    // The first item became current while the box was being filled, before the connection existed,
    // so the controls' enabled state is set here once by hand.
    modeChosen();
}

void SchedulePage::modeChosen() {
    // The index is -1 while no item is current; max turns that into 0, which is Off.
    const Mode mode = kModes[std::max(0, m_mode->currentIndex())].first;
    // The days are the weekly schedule's; a once-only window runs on the
    // next day it can.
    for (QCheckBox* day : m_days) {
        day->setEnabled(mode == Mode::Weekly);
    }
    m_start->setEnabled(mode != Mode::Off);
    m_stop->setEnabled(mode != Mode::Off);
}

void SchedulePage::setTexts(const Texts& texts) {
    // Kept as it came, because scheduleText and planText compare the controls with it and hand it
    // back when nothing differs.
    m_shown = texts;
    const QueueSchedule schedule = decodeQueueSchedule(texts.schedule);
    for (int index = 0; index < static_cast<int>(std::size(kModes)); ++index) {
        if (kModes[index].first == schedule.mode) {
            m_mode->setCurrentIndex(index);
        }
    }
    for (int day = 0; day < 7; ++day) {
        // Bit 0 is Monday and bit 6 Sunday: a value of 17 (1 + 16) checks Monday and Friday.
        m_days[day]->setChecked((schedule.days & (1u << day)) != 0);
    }
    m_start->setTime(timeOf(schedule.startMinute));
    m_stop->setTime(timeOf(schedule.stopMinute));
    // The box signals only a changed index, so a mode equal to the one already selected would not
    // bring this call about.
    modeChosen();
    const SpeedPlan plan = decodeSpeedPlan(texts.plan);
    m_planOn->setChecked(plan.on);
    m_grid->setHours(plan.hours);
    selectLimit(m_limitedDownload, texts.limitedDownload);
    selectLimit(m_limitedUpload, texts.limitedUpload);
}

QueueSchedule SchedulePage::shownSchedule() const {
    QueueSchedule schedule;
    schedule.mode = kModes[std::max(0, m_mode->currentIndex())].first;
    // Starts from no days, so that only the checked boxes decide; the loop then sets the same bits
    // setTexts reads, Monday and Friday giving 1 | 16 = 17.
    schedule.days = 0;
    for (int day = 0; day < 7; ++day) {
        if (m_days[day]->isChecked()) {
            schedule.days |= static_cast<std::uint8_t>(1u << day);
        }
    }
    schedule.startMinute = minuteOf(m_start);
    schedule.stopMinute = minuteOf(m_stop);
    return schedule;
}

std::string SchedulePage::scheduleText(std::time_t now) const {
    const QueueSchedule schedule = shownSchedule();
    QueueSchedule stored = decodeQueueSchedule(m_shown.schedule);
    // The controls show no end for a once-only window, so the stored one is cleared before
    // comparing. Left in, it would make an untouched window look edited and have it armed again
    // from `now`.
    stored.onceEnd = 0;
    if (schedule == stored) {
        // The original text, not the stripped copy, so the window's end is still in it.
        return m_shown.schedule;
    }
    // Reached only after an edit. A once-only window is armed afresh even if just its times
    // changed, say from 22:30 to 23:00; the other modes are encoded as shown.
    return encodeQueueSchedule(schedule.mode == Mode::Once ? armedOnce(schedule, now) : schedule);
}

std::string SchedulePage::planText() const {
    const SpeedPlan plan{m_planOn->isChecked(), m_grid->hours()};
    // Compares the decoded plans rather than the texts, so a stored text that is written
    // differently but means the same hours is given back unchanged.
    return plan == decodeSpeedPlan(m_shown.plan) ? m_shown.plan : encodeSpeedPlan(plan);
}

std::optional<std::string> SchedulePage::limitedDownload() const {
    // Unlike the schedule and the plan, a limit is not compared with m_shown: the box's present
    // text alone decides the result.
    return limitOf(m_limitedDownload);
}

std::optional<std::string> SchedulePage::limitedUpload() const {
    return limitOf(m_limitedUpload);
}

}  // namespace vexel
