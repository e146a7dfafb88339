// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include "core/downloads/HistoryRetention.h"

class QComboBox;
class QSpinBox;

namespace vexel {

// How long the list of finished downloads is kept: forever, a number of
// days, or a number of downloads. One of the two limits at a time.
class HistoryRetentionRow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kKind = "historyKeepBox";
    static constexpr const char* kCount = "historyCountBox";

    explicit HistoryRetentionRow(QWidget* parent = nullptr);

    void setRetention(HistoryRetention retention);
    HistoryRetention retention() const;

private:
    enum Kind { Forever, Days, Entries };

    void kindChosen(int kind);

    QComboBox* m_kind = nullptr;
    QSpinBox* m_count = nullptr;
};

}  // namespace vexel
