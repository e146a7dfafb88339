// SPDX-License-Identifier: MIT
#include "gui/ToolIcons.h"
#include <cstring>
#include <utility>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace vexel {

namespace {

// Finds a toolbar icon by its freedesktop name: toolIcon takes the desktop theme's icon if there
// is one, else shippedIcon draws a plus or looks the name up in this table of Qt style icons.
// toolIconForAll builds on toolIcon and paints its result twice into new pictures. It all needs a
// running QApplication, for the palette, the style and the pixmaps.
constexpr std::pair<const char*, QStyle::StandardPixmap> kStyleIcons[] = {
    {"media-playback-pause", QStyle::SP_MediaPause},
    {"media-playback-start", QStyle::SP_MediaPlay},
    {"edit-delete", QStyle::SP_TrashIcon},
    {"edit-clear", QStyle::SP_LineEditClearButton},
    // The limited speeds: a slower run.
    {"speedometer", QStyle::SP_MediaSeekBackward},
};

// Qt's styles draw no plus: a plain one in the text's colour.
QIcon plusIcon() {
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = QApplication::palette().color(QPalette::ButtonText);
        // Bar and margin are both a sixth of the size: at 48 the bars are 8 thick and 32 long, and
        // the flat one starts at y = 20.
        const qreal bar = size / 6.0;
        const qreal inset = size / 6.0;
        painter.fillRect(QRectF(inset, (size - bar) / 2, size - 2 * inset, bar), colour);
        painter.fillRect(QRectF((size - bar) / 2, inset, bar, size - 2 * inset), colour);
        // The painter has to let go of the picture before the icon takes it.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QIcon shippedIcon(const char* themeName) {
    if (std::strcmp(themeName, "list-add") == 0) {
        return plusIcon();
    }
    for (const auto& [name, standard] : kStyleIcons) {
        if (std::strcmp(themeName, name) == 0) {
            return QApplication::style()->standardIcon(standard);
        }
    }
    // A name that is neither "list-add" nor in the table gives a null icon.
    return {};
}

}  // namespace

QIcon toolIcon(const char* themeName) {
    const QString name = QString::fromLatin1(themeName);
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : shippedIcon(themeName);
}

QIcon toolIconForAll(const char* themeName) {
    const QIcon one = toolIcon(themeName);
    QIcon both;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Each copy takes three quarters of the square, in whole pixels: 12 of 16, or 16 of 22.
        // The two corners thus lie 4 or 6 pixels apart and the copies overlap.
        const int part = size * 3 / 4;
        // The faded copy goes first, at the top right, so that the full one at the bottom left
        // covers it where they meet.
        painter.setOpacity(0.55);
        painter.drawPixmap(size - part, 0, one.pixmap(part, part));
        painter.setOpacity(1.0);
        painter.drawPixmap(0, size - part, one.pixmap(part, part));
        painter.end();
        both.addPixmap(picture);
    }
    return both;
}

}  // namespace vexel
