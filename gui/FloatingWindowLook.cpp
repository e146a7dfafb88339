// SPDX-License-Identifier: MIT
#include "gui/FloatingWindowLook.h"
#include <algorithm>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/status/FormatSpeed.h"
#include "gui/DownloadArrow.h"

namespace vexel {

namespace {

constexpr int kCornerDiameter = 10;
const QColor kTextBackground(216, 242, 219);
// The background is laid out on this grid and scaled to the window, so it is
// drawn at the screen's resolution at any scale.
constexpr qreal kGridWidth = 125;
constexpr qreal kGridHeight = 33;

void paintBackground(QPainter& painter, const QSize& client) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(client.width() / kGridWidth, client.height() / kGridHeight);
    QLinearGradient shade(0, 0, 0, kGridHeight - 1);
    shade.setColorAt(0, QColor(0xe6, 0xf7, 0xe8));
    shade.setColorAt(1, QColor(0xc5, 0xe8, 0xc9));
    painter.fillRect(QRectF(0, 0, kGridWidth, kGridHeight - 1), shade);
    painter.fillRect(QRectF(0, kGridHeight - 1, kGridWidth, 1), QColor(0x9c, 0xcf, 0xa4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3c, 0x9a, 0x4e));
    const QRectF sign(4, 5, 24, 23);
    painter.drawRoundedRect(sign, 6, 6);
    painter.translate(sign.topLeft());
    painter.scale(sign.width() / 32, sign.height() / 32);
    painter.setBrush(Qt::white);
    painter.drawPath(downloadArrow());
    painter.restore();
}

// The speed text's face, sized by its cell height and its average character
// width so the text fills the window's fixed size.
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
    // Nothing downloads before the first status answer: the window says so
    // from its first paint instead of showing an empty picture.
    : m_font(speedFont(language)),
      m_language(language),
      m_speedText(QString::fromStdString(FormatSpeed(0))) {}

void FloatingWindowLook::paint(QPainter& painter, const QSize& client) const {
    paintBackground(painter, client);
    const QString& text = m_offlineText.isEmpty() ? m_speedText : m_offlineText;
    if (text.isEmpty()) {
        return;
    }
    const int left = client.width() / (m_language == Language::Chinese ? 5 : 4);
    const int top = client.height() / 5;
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kTextBackground);
    const QFontMetrics metrics(m_font);
    painter.drawText(QPoint(left, top + metrics.ascent()), text);
}

QRegion FloatingWindowLook::shape(const QSize& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kCornerDiameter / 2.0,
                        kCornerDiameter / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace vexel
