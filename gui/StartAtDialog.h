// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <optional>

#include <QDialog>

namespace vexel {

class StartTimeEdit;

// Asks when a download is to start: a date and time in the user's locale,
// with a calendar to pick the day from, at the next full hour to begin with.
class StartAtDialog : public QDialog {
    Q_OBJECT

public:
    // Object names of the controls.
    static constexpr const char* kTimeEdit = "startTimeEdit";
    static constexpr const char* kOkButton = "okButton";
    static constexpr const char* kCancelButton = "cancelButton";

    // `now` (seconds since the epoch) is the earliest time offered; the next
    // full hour after it is shown.
    explicit StartAtDialog(std::time_t now, QWidget* parent = nullptr);

    // The time shown, in seconds since the epoch, on a whole minute.
    std::time_t chosenTime() const;

    // Asks now, modally; nothing when the user cancelled.
    static std::optional<std::time_t> ask(QWidget* parent);

private:
    StartTimeEdit* m_edit = nullptr;
};

}  // namespace vexel
