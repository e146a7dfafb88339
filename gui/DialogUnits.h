// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QDialog;
class QWidget;

namespace vexel {

// Converts a dialog template's dialog units to pixels for the dialog's font:
// a unit is a quarter of the font's average character width and an eighth of
// its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return units * m_baseX / 4; }
    int y(int units) const { return units * m_baseY / 8; }
    QRect rect(int x, int y, int width, int height) const;

    // A template dialog: a caption, a system menu and a close box.
    static constexpr Qt::WindowFlags kDialogFlags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Names the dialog after its template, sets its caption and 9-point font,
    // and gives that font's units.
    static DialogUnits setUpDialog(QDialog& dialog, int dialogId, const QString& caption,
                                   const char* fontFamily);
    // Names a control after its id (0 leaves it unnamed) and places it.
    static void place(QWidget* control, int id, const QRect& rect);

private:
    int m_baseX = 0;
    int m_baseY = 0;
};

}  // namespace vexel
