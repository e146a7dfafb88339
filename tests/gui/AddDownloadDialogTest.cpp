// SPDX-License-Identifier: MIT
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "gui/AddDownloadDialog.h"

namespace vexel {
namespace {

class AddDownloadDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_handover_dialog";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt's own globals may be gone when statics end.
        static auto* application = new QApplication(argc, argv);
        (void)application;
    }

    static QLineEdit* edit(AddDownloadDialog& dialog) {
        return dialog.findChild<QLineEdit*>(QString::number(AddDownloadDialog::kEditId));
    }

    static void drop(AddDownloadDialog& dialog, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) {
            urls.push_back(QUrl::fromLocalFile(file));
        }
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    static std::unique_ptr<AddDownloadDialog> shown(bool chinese = false) {
        auto dialog = std::make_unique<AddDownloadDialog>(chinese);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
};

TEST_F(AddDownloadDialogTest, BothTemplatesInDialogUnitsCentred) {
    struct Template {
        bool chinese;
        QString caption, family, confirm, support;
        int width, height;
        QRect confirmRect, editRect, supportRect;
    };
    const Template templates[] = {
        {false,
         "Add new download",
         "Times New Roman",
         "Confirm",
         "Support http, https, magnet, bt, ftp, sftp, thunder",
         285,
         70,
         {217, 18, 50, 14},
         {19, 19, 187, 12},
         {17, 38, 161, 12}},
        {true,
         "新增下载",
         "宋体",
         "新增下载",
         "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽",
         274,
         70,
         {217, 18, 36, 14},
         {19, 19, 187, 12},
         {19, 43, 217, 10}},
    };
    for (const Template& t : templates) {
        AddDownloadDialog dialog(t.chinese);
        EXPECT_EQ(dialog.windowTitle(), t.caption);
        EXPECT_EQ(dialog.font().family(), t.family);
        EXPECT_EQ(dialog.font().pointSize(), 9);
        EXPECT_TRUE(dialog.acceptDrops());

        const QFontMetrics metrics(dialog.font());
        const int baseX =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                 26 +
             1) /
            2;
        const int baseY = metrics.height();
        ASSERT_GT(baseX, 0);
        const auto pixels = [&](const QRect& units) {
            return QRect(units.x() * baseX / 4, units.y() * baseY / 8, units.width() * baseX / 4,
                         units.height() * baseY / 8);
        };
        EXPECT_EQ(dialog.size(), QSize(t.width * baseX / 4, t.height * baseY / 8));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

        auto* confirm =
            dialog.findChild<QPushButton*>(QString::number(AddDownloadDialog::kConfirmId));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), t.confirm);
        EXPECT_EQ(confirm->geometry(), pixels(t.confirmRect));
        ASSERT_NE(edit(dialog), nullptr);
        EXPECT_EQ(edit(dialog)->geometry(), pixels(t.editRect));
        EXPECT_TRUE(edit(dialog)->text().isEmpty());
        const auto labels = dialog.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), t.support);
        EXPECT_EQ(labels[0]->geometry(), pixels(t.supportRect));

        const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(dialog.pos(), QPoint(desktop.width() / 2 - dialog.width() / 2,
                                       desktop.height() / 2 - dialog.height() / 2));
    }
}

TEST_F(AddDownloadDialogTest, LastOfThreeDropsIsConfirmed) {
    auto dialog = shown();
    drop(*dialog, {"/tmp/one.torrent"});
    drop(*dialog, {"/tmp/two.torrent", "/tmp/下载/three.torrent"});
    EXPECT_EQ(edit(*dialog)->text(), "/tmp/下载/three.torrent");
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(AddDownloadDialog::textToQueue(dialog->userText()),
              std::optional<std::string>("/tmp/下载/three.torrent"));
}

TEST_F(AddDownloadDialogTest, CloseBoxQueuesNothingEvenAfterADrop) {
    auto dialog = shown();
    drop(*dialog, {"/tmp/one.torrent"});
    QTest::keyClicks(edit(*dialog), "x");
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(AddDownloadDialog::textToQueue(dialog->userText()), std::nullopt);
}

TEST_F(AddDownloadDialogTest, EnterTakesTheEditBox) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto dialog = shown(true);
        drop(*dialog, {"/tmp/dropped.torrent"});
        edit(*dialog)->clear();
        QTest::keyClicks(edit(*dialog), "  https://example.org/a.iso\t");
        QTest::keyClick(edit(*dialog), key);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(AddDownloadDialog::textToQueue(dialog->userText()),
                  std::optional<std::string>("https://example.org/a.iso"));
    }
}

TEST_F(AddDownloadDialogTest, EscapeDropsTypedTextButKeepsADroppedPath) {
    auto typed = shown();
    QTest::keyClicks(edit(*typed), "magnet:?xt=urn:btih:abc");
    QTest::keyClick(edit(*typed), Qt::Key_Escape);
    EXPECT_FALSE(typed->isVisible());
    EXPECT_EQ(AddDownloadDialog::textToQueue(typed->userText()), std::nullopt);

    auto dropped = shown();
    drop(*dropped, {"/tmp/dropped.torrent"});
    // Typing after the drop changes the edit box, not what Escape leaves.
    QTest::keyClicks(edit(*dropped), "more");
    QTest::keyClick(edit(*dropped), Qt::Key_Escape);
    EXPECT_FALSE(dropped->isVisible());
    EXPECT_EQ(AddDownloadDialog::textToQueue(dropped->userText()),
              std::optional<std::string>("/tmp/dropped.torrent"));
}

TEST(CAddTaskDialogText, WhatIsQueued) {
    const std::string longest(AddDownloadDialog::kMaxQueuedBytes - 1, 'a');
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {"", std::nullopt},
        {" \t \r\n ", std::nullopt},
        {QString::fromUtf8("\u3000\u00a0"), std::nullopt},
        {" \thttp://a/b \n", "http://a/b"},
        {"not a link", "not a link"},
        {QString::fromStdString(longest), longest},
        // too long for the hand-over buffer: queued empty, reported as not recognised
        {QString::fromStdString(longest + "a"), ""},
        {QString::fromUtf8("/tmp/种子.torrent"), "/tmp/种子.torrent"},
    };
    for (const auto& [text, queued] : cases) {
        EXPECT_EQ(AddDownloadDialog::textToQueue(text), queued) << text.toStdString();
    }
}

}  // namespace
}  // namespace vexel
