// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace vexel {

// Draws a cell as a progress bar of the desktop's style: its value is the
// index's `role` in per mille, its text the display text.
class ProgressBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ProgressBarDelegate(int role, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int m_role;
};

}  // namespace vexel
