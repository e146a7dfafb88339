// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>

#include <QWidget>

#include "core/schedule/QueueSchedule.h"

class QCheckBox;
class QComboBox;
class QTimeEdit;

namespace vexel {

class SpeedPlanGrid;

// The settings page of when the queue runs (off, every week on the chosen
// days, or once) and of the speed plan: the limited pair of limits and the
// week's hours in which the plan turns them on. It shows and gives back the
// Settings file's texts of core/schedule; a value the user left as it was
// gives back the text it was shown, so a once-only window keeps its end.
class SchedulePage : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kMode = "scheduleModeBox";
    // Followed by 1 (Monday) to 7 (Sunday).
    static constexpr const char* kDayPrefix = "scheduleDayBox";
    static constexpr const char* kStart = "scheduleStartEdit";
    static constexpr const char* kStop = "scheduleStopEdit";
    static constexpr const char* kLimitedDownload = "limitedDownloadBox";
    static constexpr const char* kLimitedUpload = "limitedUploadBox";
    static constexpr const char* kPlanOn = "speedPlanBox";

    explicit SchedulePage(QWidget* parent = nullptr);

    struct Texts {
        std::string schedule;
        std::string plan;
        std::string limitedDownload;
        std::string limitedUpload;
    };
    void setTexts(const Texts& texts);
    // The queue schedule's text; a once-only window newly chosen is armed for
    // the window that holds `now` or comes next.
    std::string scheduleText(std::time_t now) const;
    std::string planText() const;
    // Nothing while a box holds no item: the stored limit stays.
    std::optional<std::string> limitedDownload() const;
    std::optional<std::string> limitedUpload() const;

private:
    // The schedule the controls show; a once-only one not yet armed.
    QueueSchedule shownSchedule() const;
    void modeChosen();

    QComboBox* m_mode = nullptr;
    std::array<QCheckBox*, 7> m_days{};
    QTimeEdit* m_start = nullptr;
    QTimeEdit* m_stop = nullptr;
    QComboBox* m_limitedDownload = nullptr;
    QComboBox* m_limitedUpload = nullptr;
    QCheckBox* m_planOn = nullptr;
    SpeedPlanGrid* m_grid = nullptr;
    Texts m_shown;
};

}  // namespace vexel
