// SPDX-License-Identifier: MIT
#include "gui/TrayIconArt.h"

#include <QPainter>
#include <QPixmap>

#include "gui/DownloadArrow.h"

namespace vexel {

namespace {

const QColor kDisc(0x2e, 0x8b, 0x41);
// Dark enough to part the disc from a light panel; the disc itself stands out
// on a dark one.
const QColor kOutline(0x0d, 0x33, 0x16);

// Drawn in device pixels: the icon picks the pixmap whose device size fits, at
// any scale.
QPixmap drawn(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of outline at any size, inside the square.
    const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
    painter.setPen(QPen(kOutline, 1.0));
    painter.setBrush(kDisc);
    painter.drawEllipse(disc);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(downloadArrow());
    return pixmap;
}

}  // namespace

QIcon trayIconArt() {
    QIcon icon;
    for (const int size : kTrayIconSizes) {
        icon.addPixmap(drawn(size));
        icon.addPixmap(drawn(size * 2));
    }
    return icon;
}

}  // namespace vexel
