// SPDX-License-Identifier: MIT
#include "gui/ProgressBarDelegate.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace vexel {

namespace {

// Room around the bar, so rows of bars do not run together.
constexpr int kMargin = 2;

}  // namespace

ProgressBarDelegate::ProgressBarDelegate(int role, QObject* parent)
    : QStyledItemDelegate(parent), m_role(role) {}

void ProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The selection and hover background first, as the other cells have it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    bar.state = (option.state & QStyle::State_Enabled) | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.palette = option.palette;
    bar.fontMetrics = option.fontMetrics;
    bar.minimum = 0;
    bar.maximum = 1000;
    bar.progress = index.data(m_role).toInt();
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

}  // namespace vexel
