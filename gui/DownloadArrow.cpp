// SPDX-License-Identifier: MIT
#include "gui/DownloadArrow.h"

#include <QPolygonF>

namespace vexel {

// Builds the sign from a shaft, a triangular head and a bar, merged into one outline.
QPainterPath downloadArrow() {
    QPainterPath arrow;
    arrow.addRect(QRectF(13, 6.5, 6, 9));
    QPolygonF head;
    head << QPointF(8, 14.5) << QPointF(24, 14.5) << QPointF(16, 22.5);
    arrow.addPolygon(head);
    arrow.addRect(QRectF(9, 23.5, 14, 2.5));
    // Shaft and head overlap from 14.5 to 15.5; odd-even filling would leave a hole there.
    arrow.setFillRule(Qt::WindingFill);
    return arrow.simplified();
}

}  // namespace vexel
