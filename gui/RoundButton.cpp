// SPDX-License-Identifier: MIT
#include "gui/RoundButton.h"

#include <QPainter>
#include <QRegion>

namespace vexel {

// Paints a push button as a bordered ellipse with centred text, picking the brush by whether the
// button is down. Each resize cuts the widget's mask to the same ellipse, and each brush change
// schedules a repaint.
RoundButton::RoundButton(QWidget* parent)
    : QPushButton(parent), m_borderPen(colourFromReference(kBorderColour), 1, Qt::SolidLine) {
    // Nothing is painted behind the ellipse, so no rectangle shows around it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFlat(true);
}

QColor RoundButton::colourFromReference(std::uint32_t reference) {
    // Red is the lowest byte: 0xE9C9C9 gives red 0xC9 = 201, green 0xC9 = 201 and blue 0xE9 = 233.
    return QColor(static_cast<int>(reference & 0xFF), static_cast<int>((reference >> 8) & 0xFF),
                  static_cast<int>((reference >> 16) & 0xFF));
}

void RoundButton::setFillBrush(const QBrush& brush) {
    m_fillBrush = brush;
    update();
}

void RoundButton::setPressedBrush(const QBrush& brush) {
    m_pressedBrush = brush;
    update();
}

QSize RoundButton::sizeHint() const {
    // Multiplied before dividing, as 4 / 5 alone is 0 in integers: a height of 20 gives 16.
    const int side = fontMetrics().height() * 4 / 5;
    return {side, side};
}

QSize RoundButton::minimumSizeHint() const {
    return sizeHint();
}

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_borderPen);
    painter.setBrush(isDown() ? m_pressedBrush : m_fillBrush);
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void RoundButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    setMask(QRegion(rect(), QRegion::Ellipse));
}

}  // namespace vexel
