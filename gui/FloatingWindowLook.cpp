// SPDX-License-Identifier: MIT
#include "gui/FloatingWindowLook.h"
#include <algorithm>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/status/FormatSpeed.h"
#include "gui/DownloadArrow.h"

namespace vexel {

namespace {

constexpr int kCornerDiameter = 10;
// The picture is the same light green in every theme: the text on it stays
// dark.
const QColor kTextColour(0x10, 0x2a, 0x16);
// The background is laid out on this grid and scaled to the window, so it is
// drawn at the screen's resolution at any scale.
constexpr qreal kGridWidth = 125;
constexpr qreal kGridHeight = 33;
// Where the text may start on that grid: past the arrow sign.
constexpr qreal kTextLeft = 31;

void paintBackground(QPainter& painter, const QSize& client) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A window of 250 × 66 gives a factor of 2 both ways. The save and restore around it keep the
    // scaling away from the text, which is placed in window units.
    painter.scale(client.width() / kGridWidth, client.height() / kGridHeight);
    QLinearGradient shade(0, 0, 0, kGridHeight - 1);
    shade.setColorAt(0, QColor(0xe6, 0xf7, 0xe8));
    shade.setColorAt(1, QColor(0xc5, 0xe8, 0xc9));
    // The shade covers the upper 32 of the 33 grid rows; the last row is the darker bottom line.
    painter.fillRect(QRectF(0, 0, kGridWidth, kGridHeight - 1), shade);
    painter.fillRect(QRectF(0, kGridHeight - 1, kGridWidth, 1), QColor(0x9c, 0xcf, 0xa4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3c, 0x9a, 0x4e));
    const QRectF sign(4, 5, 24, 23);
    painter.drawRoundedRect(sign, 6, 6);
    painter.translate(sign.topLeft());
    // Maps 32 units of the arrow's path onto the sign, so they shrink to 24 across and 23 down.
    painter.scale(sign.width() / 32, sign.height() / 32);
    painter.setBrush(Qt::white);
    painter.drawPath(downloadArrow());
    painter.restore();
}

// The speed text's face: `face`, as large as the window's height allows and
// no wider than `room`.
QFont speedFont(QFont font, const QString& text, const QRectF& room) {
    int pixels = std::max(1, static_cast<int>(room.height() * 0.55));
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetricsF(font).horizontalAdvance(text) > room.width()) {
        font.setPixelSize(--pixels);
    }
    return font;
}

}  // namespace

FloatingWindowLook::FloatingWindowLook()
    // Nothing downloads before the first status answer: the window says so
    // from its first paint instead of showing an empty picture.
    : m_face(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      m_speedText(QString::fromStdString(FormatSpeed(0))) {
    m_face.setWeight(QFont::DemiBold);
}

void FloatingWindowLook::paint(QPainter& painter, const QSize& client) const {
    paintBackground(painter, client);
    const QString& text = m_offlineText.isEmpty() ? m_speedText : m_offlineText;
    if (text.isEmpty()) {
        return;
    }
    // Right of the arrow sign, centred; the speed's padding was for a fixed
    // place in a serif face.
    const qreal left = client.width() * kTextLeft / kGridWidth;
    const QRectF room(left, 0, client.width() - left - client.width() * 3 / kGridWidth,
                      client.height());
    const QString shown = text.trimmed();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(speedFont(m_face, shown, room));
    painter.setPen(kTextColour);
    painter.drawText(room, Qt::AlignCenter, shown);
}

QRegion FloatingWindowLook::shape(const QSize& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kCornerDiameter / 2.0,
                        kCornerDiameter / 2.0);
    // A region consists of whole pixels, so the curve is rounded to integer points.
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace vexel
