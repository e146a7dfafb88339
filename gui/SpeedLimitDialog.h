// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "core/downloads/DownloadSpeedLimits.h"

class QSpinBox;

namespace vexel {

// The download and upload limits of the selected downloads, in KB/s; 0 is
// none. It only asks: the downloads window sends what was chosen.
class SpeedLimitDialog : public QDialog {
    Q_OBJECT

public:
    // Object names of the two fields.
    static constexpr const char* kDownloadField = "downloadLimit";
    static constexpr const char* kUploadField = "uploadLimit";

    // Shows `current` (of the first selected download), rounded to KB/s.
    explicit SpeedLimitDialog(const SpeedLimits& current, QWidget* parent = nullptr);

    // In bytes a second, as the engine takes them.
    SpeedLimits limits() const;

private:
    QSpinBox* m_download = nullptr;
    QSpinBox* m_upload = nullptr;
};

}  // namespace vexel
