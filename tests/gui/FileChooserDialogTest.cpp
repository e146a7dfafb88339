// SPDX-License-Identifier: MIT
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "base/Translator.h"
#include "gui/FileChooserDialog.h"

namespace vexel {
namespace {

// Three files of a paused torrent, with what the dialog is expected to show.
FileChoice threeFiles() {
    // Sizes are in bytes: 1536 is shown as 1.5 KB and 3 times 1048576 as 3.0 MB. The third name
    // goes beyond ASCII to check that it survives as UTF-8.
    return {"2089b05ecca3d829",
            {{"album/one.flac", 1536}, {"album/two.iso", 3u * 1024 * 1024}, {"album/三.txt", 10}}};
}

// The dialog reports each decision through a callback, which the fixture collects in m_decisions.
// It lives on the heap and deletes itself once closed, so it is held in a QPointer, which turns
// null at that moment.
class FileChooserDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global() = Translator();
        ASSERT_TRUE(Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat"));
        m_dialog = new FileChooserDialog(threeFiles(), [this](std::vector<int> indexes) {
            m_decisions.push_back(std::move(indexes));
        });
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog));
    }

    // Covers both outcomes: a dialog still open is deleted here, and one already gone gives null,
    // which delete ignores.
    void TearDown() override { delete m_dialog.data(); }

    template <typename Widget>
    Widget* control(const char* name) {
        auto* widget = m_dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Rows count from 0, but the indexes the dialog hands out count from 1, so row(1) is file 2.
    QTreeWidgetItem* row(int i) {
        return control<QTreeWidget>(FileChooserDialog::kFiles)->topLevelItem(i);
    }
    QString total() { return control<QLabel>(FileChooserDialog::kTotal)->text(); }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    QPointer<FileChooserDialog> m_dialog;
    std::vector<std::vector<int>> m_decisions;
};

TEST_F(FileChooserDialogTest, ListsEveryFileCheckedWithItsSize) {
    EXPECT_FALSE(m_dialog->isModal());
    ASSERT_EQ(control<QTreeWidget>(FileChooserDialog::kFiles)->topLevelItemCount(), 3);
    const struct {
        const char* name;
        const char* size;
    } expected[] = {
        {"album/one.flac", "1.5 KB"}, {"album/two.iso", "3.0 MB"}, {"album/三.txt", "10 B"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row(i)->text(0), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(row(i)->text(1), QString::fromUtf8(expected[i].size));
        EXPECT_EQ(row(i)->checkState(0), Qt::Checked);
    }
    // The three files make 3147274 bytes, which still rounds to 3.0 MB.
    EXPECT_EQ(total(), QStringLiteral("Chosen: 3.0 MB of 3.0 MB"));
    EXPECT_EQ(m_dialog->chosenIndexes(), (std::vector<int>{1, 2, 3}));
}

TEST_F(FileChooserDialogTest, StartSendsTheCheckedIndexesOnce) {
    row(1)->setCheckState(0, Qt::Unchecked);
    // Without the second file 1536 + 10 = 1546 bytes remain, which rounds to 1.5 KB.
    EXPECT_EQ(total(), QStringLiteral("Chosen: 1.5 KB of 3.0 MB"));
    click(FileChooserDialog::kStart);
    ASSERT_EQ(m_decisions.size(), 1u);
    EXPECT_EQ(m_decisions[0], (std::vector<int>{1, 3}));
    // Deletes itself once closed; nothing more is decided.
    QTest::qWait(50);
    // Carries out a deletion that is still queued, so the next check does not depend on when the
    // event loop would get to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dialog.isNull());
    EXPECT_EQ(m_decisions.size(), 1u);
}

TEST_F(FileChooserDialogTest, SelectNoneDisablesStartAndSelectAllEnablesIt) {
    auto* start = control<QPushButton>(FileChooserDialog::kStart);
    click(FileChooserDialog::kSelectNone);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(total(), QStringLiteral("Chosen: 0 B of 3.0 MB"));
    // Enter with nothing chosen does not start either.
    QTest::keyClick(m_dialog, Qt::Key_Return);
    EXPECT_TRUE(m_decisions.empty());
    // One checked file is enough to enable Start again.
    row(2)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(start->isEnabled());
    click(FileChooserDialog::kSelectAll);
    EXPECT_EQ(m_dialog->chosenIndexes(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(start->isEnabled());
}

// Both ways out must report exactly one decision with an empty list, which is how the callback
// learns that nothing is to be downloaded.
TEST_F(FileChooserDialogTest, CancelAndTheCloseBoxDropTheDownload) {
    for (const bool closeBox : {false, true}) {
        // The first round ends with the dialog deleted, so the second builds a new one to try the
        // close box.
        if (m_dialog.isNull()) {
            SetUp();
        }
        // SetUp does not empty the list, so the decision of the first round would otherwise be
        // counted in the second.
        m_decisions.clear();
        if (closeBox) {
            m_dialog->close();
        } else {
            click(FileChooserDialog::kCancel);
        }
        ASSERT_EQ(m_decisions.size(), 1u) << closeBox;
        EXPECT_TRUE(m_decisions[0].empty()) << closeBox;
        // Deletes the closed dialog now, so that m_dialog is null when the next round tests it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace vexel
