// SPDX-License-Identifier: MIT
#include "gui/DroppedLinks.h"

#include <QMimeData>
#include <QUrl>

namespace vexel {

bool carriesLinks(const QMimeData& data) {
    return data.hasUrls() || data.hasText();
}

QStringList droppedLinks(const QMimeData& data) {
    QStringList lines;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            lines.push_back(url.isLocalFile() ? url.toLocalFile()
                                              : url.toString(QUrl::FullyEncoded));
        }
        return lines;
    }
    // Browsers drag a selection as plain text: one link or many lines.
    return data.text().split(QLatin1Char('\n'));
}

}  // namespace vexel
