// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

namespace vexel {

// The week of the speed plan as 7 rows of 24 hours, Monday on top: a painted
// hour holds the limited speeds. A click paints one hour, a drag paints every
// hour it passes over the way the first one went. From the keyboard the
// arrow keys move a cell cursor, drawn while the grid has the focus, and
// Space turns its hour over.
class SpeedPlanGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kName = "speedPlanGrid";
    static constexpr int kDays = 7;
    static constexpr int kHours = 24;

    explicit SpeedPlanGrid(QWidget* parent = nullptr);

    // As SpeedPlan::hours: bit h of hours[day] for the hour from h:00.
    void setHours(const std::array<std::uint32_t, kDays>& hours);
    const std::array<std::uint32_t, kDays>& hours() const { return m_hours; }
    bool isLimited(int day, int hour) const;

    // The cell cursor: x the hour, y the day.
    QPoint cursor() const { return m_cursor; }
    // Where the cell of `day` and `hour` is drawn.
    QRect cellRect(int day, int hour) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The cell under `point` as (hour, day); (-1, -1) outside the cells.
    QPoint cellAt(const QPoint& point) const;
    void setLimited(int day, int hour, bool limited);
    void measure();

    std::array<std::uint32_t, kDays> m_hours{};
    QPoint m_cursor{0, 0};
    // What a drag paints: set by the cell it started on.
    bool m_painting = false;
    bool m_paintLimited = false;
    QStringList m_dayNames;
    int m_cell = 0;
    int m_labelWidth = 0;
    int m_headerHeight = 0;
};

}  // namespace vexel
