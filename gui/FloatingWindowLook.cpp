// SPDX-License-Identifier: MIT
#include "gui/FloatingWindowLook.h"
#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vexel {

namespace {

constexpr int kCornerDiameter = 10;
const QColor kTextBackground(216, 242, 219);

// The face the speed text has always used, sized by its cell height and its
// average character width.
QFont speedFont(Language language) {
    const bool chinese = language == Language::Chinese;
    const int cellHeight = chinese ? 20 : 23;
    const int averageWidth = chinese ? 11 : 8;
    QFont font(chinese ? QStringLiteral("宋体") : QStringLiteral("Times New Roman"));
    font.setStyleHint(chinese ? QFont::SansSerif : QFont::Serif);
    font.setWeight(QFont::Normal);
    font.setPixelSize(cellHeight);
    const QFontMetrics full(font);
    if (full.height() > cellHeight) {
        font.setPixelSize(std::max(1, cellHeight * cellHeight / full.height()));
    }
    const int measured = QFontMetrics(font).averageCharWidth();
    if (measured > 0) {
        font.setStretch(std::clamp(100 * averageWidth / measured, 50, 200));
    }
    return font;
}

}  // namespace

FloatingWindowLook::FloatingWindowLook(Language language)
    : m_background(QStringLiteral(":/vexel/floating_background.png")),
      m_font(speedFont(language)),
      m_language(language) {}

void FloatingWindowLook::paint(QPainter& painter, const QSize& client) const {
    painter.drawPixmap(QRect(QPoint(0, 0), client), m_background);
    if (m_speedText.isEmpty()) {
        return;
    }
    const int left = client.width() / (m_language == Language::Chinese ? 5 : 4);
    const int top = client.height() / 5;
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kTextBackground);
    const QFontMetrics metrics(m_font);
    painter.drawText(QPoint(left, top + metrics.ascent()), m_speedText);
}

QRegion FloatingWindowLook::shape(const QSize& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kCornerDiameter / 2.0,
                        kCornerDiameter / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace vexel
