// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <QPolygonF>
#include <QString>
#include <QWidget>

namespace vexel {

class SpeedHistory;

// The total download and upload speeds of the last ten minutes as two filled
// lines, small enough for a status bar: a faint grid, the peak and the current
// speeds as text. The time axis is fixed: one history sample is one second,
// so a short history fills only the right part. The owner calls update()
// after it added a sample, and only while the graph is shown: a hidden
// graph costs nothing. User-interface thread only.
class SpeedGraph : public QWidget {
    Q_OBJECT

public:
    explicit SpeedGraph(QWidget* parent = nullptr);

    // The history drawn; it must outlive the graph, or be replaced first.
    // nullptr draws an empty graph.
    void setHistory(const SpeedHistory* history);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colours of the two lines, from the palette.
    QColor downloadColour() const;
    QColor uploadColour() const;
    // The peak and current speeds, as the tooltip says them.
    QString toolTipText() const;
    // Where the peak's label is drawn, in widget coordinates.
    QRect peakLabelRect() const;
    QRect currentLabelRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The rectangle the lines fill.
    QRectF plotRect() const;
    // Fills and strokes one series; `upload` picks the sample's member.
    void drawSeries(QPainter& painter, const QRectF& plot, double scale, bool upload,
                    const QColor& colour);
    // Rebuilds the label texts when the numbers changed since they were made.
    void refreshTexts() const;

    const SpeedHistory* m_history = nullptr;
    // Reserved once: painting allocates nothing of its own.
    QPolygonF m_points;
    mutable std::uint64_t m_textPeak = UINT64_MAX;
    mutable std::uint64_t m_textDown = UINT64_MAX;
    mutable std::uint64_t m_textUp = UINT64_MAX;
    mutable QString m_peakText;
    mutable QString m_currentText;
};

}  // namespace vexel
