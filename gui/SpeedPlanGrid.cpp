// SPDX-License-Identifier: MIT
#include "gui/SpeedPlanGrid.h"
#include <algorithm>

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace vexel {

namespace {

// Room around the cells for the cursor's frame.
constexpr int kMargin = 2;

}  // namespace

// measure() has to run before the grid is laid out, painted or clicked: sizeHint and cellRect use
// its sizes, paintEvent its day names, and cellAt divides by m_cell, which is 0 until then.
SpeedPlanGrid::SpeedPlanGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(kName);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    measure();
}

// Takes every size from the current font and the day names from the locale, so changeEvent runs it
// again when either changes. updateGeometry then makes the layout ask for the new sizeHint.
void SpeedPlanGrid::measure() {
    // The user's own names of the days, their week starting on Monday.
    m_dayNames.clear();
    const QLocale locale;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    // QLocale counts the days from 1 for Monday, so day 1 lands at index 0 of the list, the top
    // row.
    for (int day = 1; day <= kDays; ++day) {
        m_dayNames << locale.dayName(day, QLocale::ShortFormat);
        widest = std::max(widest, metrics.horizontalAdvance(m_dayNames.back()));
    }
    m_labelWidth = widest + 2 * metrics.averageCharWidth();
    m_cell = std::max(metrics.horizontalAdvance(QStringLiteral("00")) + 6, metrics.height() + 4);
    m_headerHeight = metrics.height() + 4;
    updateGeometry();
    update();
}

void SpeedPlanGrid::setHours(const std::array<std::uint32_t, kDays>& hours) {
    m_hours = hours;
    update();
}

// Row 1 and hour 9 test bit 9 (0x200) of the second entry. Nothing is checked here: `day` has to
// be 0 to 6 and `hour` 0 to 23.
bool SpeedPlanGrid::isLimited(int day, int hour) const {
    return (m_hours[static_cast<std::size_t>(day)] & (1u << hour)) != 0;
}

// Changes one bit and repaints just that cell. The mouse handlers, which move the cursor as well,
// ask for a full repaint on top.
void SpeedPlanGrid::setLimited(int day, int hour, bool limited) {
    std::uint32_t& bits = m_hours[static_cast<std::size_t>(day)];
    bits = limited ? (bits | (1u << hour)) : (bits & ~(1u << hour));
    update(cellRect(day, hour));
}

QRect SpeedPlanGrid::cellRect(int day, int hour) const {
    return {kMargin + m_labelWidth + hour * m_cell, kMargin + m_headerHeight + day * m_cell, m_cell,
            m_cell};
}

QPoint SpeedPlanGrid::cellAt(const QPoint& point) const {
    const int x = point.x() - kMargin - m_labelWidth;
    const int y = point.y() - kMargin - m_headerHeight;
    // Tested before the division, which rounds towards zero: with cells of 21 pixels, a point 5
    // pixels left of the first column would give -5 / 21 = 0 and count as hour 0.
    if (x < 0 || y < 0 || x >= kHours * m_cell || y >= kDays * m_cell) {
        return {-1, -1};
    }
    return {x / m_cell, y / m_cell};
}

QSize SpeedPlanGrid::sizeHint() const {
    // The extra pixel is for the last frame line, which drawRect puts just past the right and
    // bottom edges of a cell.
    return {2 * kMargin + m_labelWidth + kHours * m_cell + 1,
            2 * kMargin + m_headerHeight + kDays * m_cell + 1};
}

QSize SpeedPlanGrid::minimumSizeHint() const {
    return sizeHint();
}

void SpeedPlanGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::WindowText));
    for (int hour = 0; hour < kHours; ++hour) {
        const QRect column = cellRect(0, hour);
        painter.drawText(QRect(column.x(), kMargin, m_cell, m_headerHeight), Qt::AlignCenter,
                         QString::number(hour));
    }
    for (int day = 0; day < kDays; ++day) {
        const QRect line(kMargin, cellRect(day, 0).y(), m_labelWidth, m_cell);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_dayNames[day]);
    }
    painter.setPen(colours.color(QPalette::Mid));
    for (int day = 0; day < kDays; ++day) {
        for (int hour = 0; hour < kHours; ++hour) {
            const QRect cell = cellRect(day, hour);
            painter.fillRect(
                cell, colours.color(isLimited(day, hour) ? QPalette::Highlight : QPalette::Base));
            // The outline reaches one pixel into the next column and row, so neighbouring cells
            // share one line instead of showing two.
            painter.drawRect(cell);
        }
    }
    // The cursor only shows where the keyboard works.
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::Text), 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn after all the cells, or their fills would cover it. m_cursor holds the hour in x
        // and the day in y, hence the swapped order, and the frame is pulled in because its pen is
        // two pixels wide.
        painter.drawRect(cellRect(m_cursor.y(), m_cursor.x()).adjusted(1, 1, -1, -1));
    }
}

void SpeedPlanGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint cell = cellAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || cell.x() < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_painting = true;
    // Read before the cell changes: a press on a painted hour makes the whole drag clear hours, a
    // press on an empty one makes it paint them.
    m_paintLimited = !isLimited(cell.y(), cell.x());
    m_cursor = cell;
    setLimited(cell.y(), cell.x(), m_paintLimited);
    update();
}

void SpeedPlanGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint cell = cellAt(event->position().toPoint());
    // Leaving the cells doesn't end the drag; it goes on with the same m_paintLimited when the
    // pointer comes back.
    if (!m_painting || cell.x() < 0) {
        return;
    }
    m_cursor = cell;
    setLimited(cell.y(), cell.x(), m_paintLimited);
    // The whole grid, since the cell the cursor left has to lose its frame too.
    update();
}

void SpeedPlanGrid::mouseReleaseEvent(QMouseEvent* event) {
    m_painting = false;
    QWidget::mouseReleaseEvent(event);
}

void SpeedPlanGrid::keyPressEvent(QKeyEvent* event) {
    QPoint moved = m_cursor;
    switch (event->key()) {
        case Qt::Key_Left:
            moved.rx() -= 1;
            break;
        case Qt::Key_Right:
            moved.rx() += 1;
            break;
        case Qt::Key_Up:
            moved.ry() -= 1;
            break;
        case Qt::Key_Down:
            moved.ry() += 1;
            break;
        case Qt::Key_Space:
            // Space leaves the cursor where it is, so the repaint in setLimited is enough and the
            // code below is skipped.
            setLimited(m_cursor.y(), m_cursor.x(), !isLimited(m_cursor.y(), m_cursor.x()));
            return;
        default:
            // Other keys go on to the base class, so that the window around the grid can still act
            // on them.
            QWidget::keyPressEvent(event);
            return;
    }
    // The cursor stops at the edges and doesn't wrap: Right on hour 23 gives 24, which is clamped
    // back to 23.
    m_cursor = {std::clamp(moved.x(), 0, kHours - 1), std::clamp(moved.y(), 0, kDays - 1)};
    update();
}

void SpeedPlanGrid::focusInEvent(QFocusEvent* event) {
    // paintEvent draws the cursor only while the grid has the focus, so gaining or losing it
    // changes the picture.
    update();
    QWidget::focusInEvent(event);
}

void SpeedPlanGrid::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void SpeedPlanGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        measure();
    }
    QWidget::changeEvent(event);
}

}  // namespace vexel
