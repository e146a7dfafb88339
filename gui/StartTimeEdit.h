// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

#include <QDateTimeEdit>

namespace vexel {

// A date and time when a download is to start, in the user's locale, down to
// the minute, with a calendar to pick the day from; no earlier than `now`, at
// the next full hour to begin with.
class StartTimeEdit : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit StartTimeEdit(std::time_t now, QWidget* parent = nullptr);

    // The time shown, in seconds since the epoch, on a whole minute.
    std::time_t chosenTime() const;
};

}  // namespace vexel
