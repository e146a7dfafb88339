// SPDX-License-Identifier: MIT
#include "gui/SpeedGraph.h"
#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "base/Translator.h"
#include "core/downloads/SpeedHistory.h"
#include "gui/DownloadsModel.h"

namespace vexel {

namespace {

constexpr int kWidth = 160;
constexpr int kMinHeight = 36;
// Vertical grid lines every two minutes of the ten.
constexpr int kTimeDivisions = 5;
constexpr int kLevelDivisions = 3;
constexpr int kTextMargin = 3;

QString speedText(std::uint64_t bytesPerSecond) {
    return DownloadsModel::sizeText(bytesPerSecond) + QStringLiteral("/s");
}

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The sample a graph draws: the newest, or nothing.
SpeedSample newest(const SpeedHistory* history) {
    return history != nullptr && history->size() > 0 ? history->at(history->size() - 1)
                                                     : SpeedSample{};
}

}  // namespace

SpeedGraph::SpeedGraph(QWidget* parent) : QWidget(parent) {
    m_points.reserve(static_cast<qsizetype>(SpeedHistory::kCapacity) + 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No background of its own to clear: paintEvent covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Smaller than the status bar's text: the labels must leave room for the
    // lines.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
}

void SpeedGraph::setHistory(const SpeedHistory* history) {
    m_history = history;
    update();
}

QSize SpeedGraph::sizeHint() const {
    // Two lines of text: the peak above, the current speeds below.
    return {kWidth, std::max(kMinHeight, 2 * fontMetrics().height() + 2)};
}

QSize SpeedGraph::minimumSizeHint() const {
    return sizeHint();
}

QColor SpeedGraph::downloadColour() const {
    return palette().color(QPalette::Highlight);
}

QColor SpeedGraph::uploadColour() const {
    // A hue far from the download's, as bright as the palette's highlight so
    // it stands out on the same background in light and dark themes.
    const QColor highlight = downloadColour().toHsv();
    const int hue = highlight.hsvHue() < 0 ? 120 : (highlight.hsvHue() + 270) % 360;
    return QColor::fromHsv(hue, std::max(highlight.hsvSaturation(), 140),
                           std::max(highlight.value(), 160));
}

void SpeedGraph::refreshTexts() const {
    const std::uint64_t peak = m_history != nullptr ? m_history->peak() : 0;
    const SpeedSample now = newest(m_history);
    if (peak != m_textPeak) {
        m_textPeak = peak;
        m_peakText = speedText(peak);
    }
    if (now.download != m_textDown || now.upload != m_textUp) {
        m_textDown = now.download;
        m_textUp = now.upload;
        m_currentText = QStringLiteral("\u2193") + speedText(now.download) +
                        QStringLiteral(" \u2191") + speedText(now.upload);
    }
}

QString SpeedGraph::toolTipText() const {
    refreshTexts();
    const SpeedSample now = newest(m_history);
    return translated("speed_graph_peak").arg(m_peakText) + QLatin1Char('\n') +
           translated("speed_graph_now").arg(speedText(now.download), speedText(now.upload));
}

QRect SpeedGraph::peakLabelRect() const {
    refreshTexts();
    const QFontMetrics metrics = fontMetrics();
    return {kTextMargin, 1, metrics.horizontalAdvance(m_peakText), metrics.height()};
}

QRect SpeedGraph::currentLabelRect() const {
    refreshTexts();
    const QFontMetrics metrics = fontMetrics();
    return {kTextMargin, height() - 1 - metrics.height(), metrics.horizontalAdvance(m_currentText),
            metrics.height()};
}

bool SpeedGraph::event(QEvent* event) {
    // Made when asked: a sample a second needs no tooltip text.
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this);
        return true;
    }
    return QWidget::event(event);
}

QRectF SpeedGraph::plotRect() const {
    // Inside the frame; a zero speed's line stays clear of it.
    return QRectF(rect()).adjusted(1, 1, -1, -2);
}

void SpeedGraph::drawSeries(QPainter& painter, const QRectF& plot, double scale, bool upload,
                            const QColor& colour) {
    const std::size_t count = m_history->size();
    const double step = plot.width() / static_cast<double>(SpeedHistory::kCapacity - 1);
    // Kept capacity: resize(0) frees nothing.
    m_points.resize(0);
    const double firstX = plot.right() - step * static_cast<double>(count - 1);
    m_points.append(QPointF(firstX, plot.bottom()));
    // Samples that fall on the same device pixel column become one point,
    // the highest: the same picture with far fewer edges to fill and stroke.
    const double columns = painter.device()->devicePixelRatioF();
    double lastColumn = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const SpeedSample sample = m_history->at(i);
        const double value = static_cast<double>(upload ? sample.upload : sample.download);
        const double x = firstX + step * static_cast<double>(i);
        const double y = plot.bottom() - value * scale;
        const double column = std::floor(x * columns);
        if (column == lastColumn) {
            QPointF& last = m_points.last();
            last.setY(std::min(last.y(), y));
            continue;
        }
        lastColumn = column;
        m_points.append(QPointF(x, y));
    }
    m_points.append(QPointF(plot.right(), plot.bottom()));

    QColor fill = colour;
    fill.setAlpha(70);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(m_points);
    painter.setPen(QPen(colour, 1.25));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(m_points.constData() + 1, static_cast<int>(m_points.size() - 2));
}

void SpeedGraph::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QRectF plot = plotRect();

    painter.fillRect(rect(), colours.color(QPalette::Base));
    QColor grid = colours.color(QPalette::Text);
    grid.setAlpha(28);
    painter.setPen(QPen(grid, 1));
    for (int i = 1; i < kTimeDivisions; ++i) {
        const double x = plot.left() + plot.width() * i / kTimeDivisions;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (int i = 1; i < kLevelDivisions; ++i) {
        const double y = plot.top() + plot.height() * i / kLevelDivisions;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    if (m_history != nullptr && m_history->size() > 0) {
        // The peak reaches the top, less a pixel for the line's width.
        const double peak = static_cast<double>(std::max<std::uint64_t>(m_history->peak(), 1));
        const double scale = (plot.height() - 1) / peak;
        // The upload, mostly the smaller, over the download's fill.
        drawSeries(painter, plot, scale, false, downloadColour());
        drawSeries(painter, plot, scale, true, uploadColour());
    }

    // Labels over a thin veil of the background: readable, and the lines
    // still show through.
    QColor veil = colours.color(QPalette::Base);
    veil.setAlpha(140);
    painter.setPen(colours.color(QPalette::Text));
    const QRect peakRect = peakLabelRect();
    const QRect currentRect = currentLabelRect();
    painter.fillRect(peakRect, veil);
    painter.drawText(peakRect, Qt::AlignLeft | Qt::AlignVCenter, m_peakText);
    painter.fillRect(currentRect, veil);
    painter.drawText(currentRect, Qt::AlignLeft | Qt::AlignVCenter, m_currentText);

    QColor frame = colours.color(QPalette::Mid);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace vexel
