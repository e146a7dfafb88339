// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <QBrush>
#include <QPen>
#include <QPushButton>

namespace vexel {

// A push button drawn as an ellipse inscribed in its rectangle. Its shape is
// also its mask, so a click outside the ellipse misses it.
class RoundButton : public QPushButton {
    Q_OBJECT

public:
    // The border: red 201, green 201, blue 233.
    static constexpr std::uint32_t kBorderColour = 0xE9C9C9;

    explicit RoundButton(QWidget* parent = nullptr);

    // A colour reference 0x00BBGGRR as a colour.
    static QColor colourFromReference(std::uint32_t reference);

    void setFillBrush(const QBrush& brush);
    void setPressedBrush(const QBrush& brush);

    // A circle a little smaller than a line of text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBrush m_fillBrush;
    QPen m_borderPen;
    QBrush m_pressedBrush;
};

}  // namespace vexel
