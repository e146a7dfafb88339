// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "gui/ClipboardWatch.h"

namespace vexel {
namespace {

// The offscreen platform's clipboard, which belongs to this process alone.
TEST(ClipboardWatch, ReportsLinksOthersCopyWhileSwitchedOn) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardWatch watch;
    std::vector<std::string> reported;
    QObject::connect(&watch, &ClipboardWatch::linkCopied,
                     [&](const QString& link) { reported.push_back(link.toStdString()); });

    clipboard->setText(QStringLiteral("http://host/before"));
    watch.setEnabled(true);
    clipboard->setText(QStringLiteral(" http://host/a\n"));
    clipboard->setText(QStringLiteral("two words"));
    // Its own copies carry their mark and are passed over.
    ClipboardWatch::copyText(QStringLiteral("http://host/own"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("http://host/own"));
    EXPECT_TRUE(
        clipboard->mimeData()->hasFormat(QString::fromLatin1(ClipboardWatch::kOwnCopyMimeType)));
    clipboard->setText(QStringLiteral("magnet:?xt=urn:btih:abc"));
    // Switching on twice connects once.
    watch.setEnabled(true);
    clipboard->setText(QStringLiteral("http://host/b"));
    watch.setEnabled(false);
    EXPECT_FALSE(watch.isEnabled());
    clipboard->setText(QStringLiteral("http://host/after"));

    EXPECT_EQ(reported, (std::vector<std::string>{"http://host/a", "magnet:?xt=urn:btih:abc",
                                                  "http://host/b"}));
}

}  // namespace
}  // namespace vexel
