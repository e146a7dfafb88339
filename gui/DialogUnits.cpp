// SPDX-License-Identifier: MIT
#include "gui/DialogUnits.h"

#include <QDialog>
#include <QFontMetrics>

namespace vexel {

// Measures a font once and turns template units into pixels from its two base sizes. setUpDialog()
// returns units for the same font it gives the dialog, and place() expects a rectangle already in
// pixels, as rect() returns.
DialogUnits::DialogUnits(const QFont& font) {
    // The average is taken over the 52 Latin letters.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 leaves twice the average width, so adding 1 before halving rounds to nearest:
    // 338 gives 13, then 7.
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QRect DialogUnits::rect(int x, int y, int width, int height) const {
    return {this->x(x), this->y(y), this->x(width), this->y(height)};
}

DialogUnits DialogUnits::setUpDialog(QDialog& dialog, int dialogId, const QString& caption,
                                     const char* fontFamily) {
    dialog.setObjectName(QString::number(dialogId));
    dialog.setWindowTitle(caption);
    QFont font(QString::fromUtf8(fontFamily));
    font.setPointSize(9);
    dialog.setFont(font);
    return DialogUnits(font);
}

void DialogUnits::place(QWidget* control, int id, const QRect& rect) {
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
}

}  // namespace vexel
