// SPDX-License-Identifier: MIT
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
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

    static std::unique_ptr<AddDownloadDialog> shown(Language language = Language::English) {
        auto dialog = std::make_unique<AddDownloadDialog>(language);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
};

TEST_F(AddDownloadDialogTest, BothLanguagesShowTheirTextsInOrderCentred) {
    struct Texts {
        Language language;
        QString caption, confirm, support;
    };
    const Texts cases[] = {
        {Language::English, "Add new download", "Confirm",
         "Support http, https, magnet, bt, ftp, sftp, thunder"},
        {Language::Chinese, "新增下载", "新增下载",
         "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽"},
    };
    for (const Texts& t : cases) {
        auto dialog = shown(t.language);
        EXPECT_EQ(dialog->windowTitle(), t.caption);
        EXPECT_TRUE(dialog->acceptDrops());
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());

        auto* confirm =
            dialog->findChild<QPushButton*>(QString::number(AddDownloadDialog::kConfirmId));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), t.confirm);
        ASSERT_NE(edit(*dialog), nullptr);
        EXPECT_TRUE(edit(*dialog)->text().isEmpty());
        EXPECT_EQ(dialog->focusWidget(), edit(*dialog));
        const auto labels = dialog->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), t.support);
        // The edit box, then Confirm on its right; the supported kinds below.
        for (const QWidget* widget :
             {static_cast<QWidget*>(confirm), static_cast<QWidget*>(edit(*dialog)),
              static_cast<QWidget*>(labels[0])}) {
            EXPECT_TRUE(widget->isVisible());
            EXPECT_TRUE(dialog->rect().contains(widget->geometry()));
        }
        EXPECT_LE(edit(*dialog)->geometry().right(), confirm->geometry().left());
        EXPECT_LE(edit(*dialog)->geometry().bottom(), labels[0]->geometry().top());
        // A link of about forty characters shows whole.
        EXPECT_GE(edit(*dialog)->width(),
                  edit(*dialog)->fontMetrics().horizontalAdvance(QString(40, 'a')));

        const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(dialog->pos(), QPoint(desktop.width() / 2 - dialog->width() / 2,
                                        desktop.height() / 2 - dialog->height() / 2));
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
        auto dialog = shown(Language::Chinese);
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
