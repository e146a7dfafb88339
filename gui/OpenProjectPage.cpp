// SPDX-License-Identifier: MIT
#include "gui/OpenProjectPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace vexel {

// Opens a project page as a local file, located from the program's own folder, in the desktop's
// default application.
void openProjectPage(ProjectPage page) {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(projectPagePath(page, folder))));
}

}  // namespace vexel
