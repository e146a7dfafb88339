// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QRegion>
#include <QString>

class QPainter;

namespace vexel {

// What the floating window shows: its background, drawn over the whole window,
// and the last speed text on it in the desktop's own font.
// User-interface thread only.
class FloatingWindowLook {
public:
    FloatingWindowLook();

    void setSpeedText(const QString& text) { m_speedText = text; }
    const QString& speedText() const { return m_speedText; }
    // Shown in place of the speed while the engine is not running; empty
    // while it is.
    void setOfflineText(const QString& text) { m_offlineText = text; }
    const QString& offlineText() const { return m_offlineText; }

    void paint(QPainter& painter, const QSize& client) const;

    // The window's shape: a rectangle with rounded corners (10 × 10 ellipse).
    static QRegion shape(const QSize& size);

private:
    // The desktop's own font, sized for each text as it is drawn.
    QFont m_face;
    QString m_speedText;
    QString m_offlineText;
};

}  // namespace vexel
