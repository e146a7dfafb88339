// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/rpc/RpcClient.h"
#include "gui/DownloadsLayout.h"
#include "gui/DownloadsWindow.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using Column = DownloadsModel::Column;

// The layout needs no engine: the window's refreshes find none and show an
// empty list.
class DownloadsLayoutTest : public ::testing::Test {
protected:
    // Starts each test from a fresh English table. A failed load here is fatal, so GoogleTest
    // skips the test body.
    void SetUp() override {
        Translator::global() = Translator();
        ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
    }

    // Each call gives a new window on the same settings file, which is how the tests imitate a
    // restart. The path is set before show(), and processEvents() lets the pending show and resize
    // events run before the caller looks at the window.
    std::unique_ptr<DownloadsWindow> openWindow() {
        auto window = std::make_unique<DownloadsWindow>(rpc);
        window->setSettingsPath(iniPath);
        window->show();
        QApplication::processEvents();
        return window;
    }

    test::Sandbox sandbox;
    // Needs sandbox to be built first, so it stays declared below it.
    std::string iniPath = sandbox.path("Vexel.ini");
    RpcClient rpc;
};

TEST_F(DownloadsLayoutTest, ColumnsSortAndSizeComeBackInTheNextWindow) {
    // Lives outside the block, since the second window is compared with the width the first one
    // started from.
    int defaultWidth = 0;
    {
        std::unique_ptr<DownloadsWindow> window = openWindow();
        QHeaderView* header = window->view()->horizontalHeader();
        defaultWidth = header->sectionSize(Column::Size);
        // The engine's order until the user sorts.
        EXPECT_EQ(window->model().sortColumn(), -1);
        EXPECT_EQ(header->sortIndicatorSection(), -1);
        // Set relative to the measured default, which depends on font and style, so the new width
        // surely differs from it.
        header->resizeSection(Column::Size, defaultWidth + 37);
        // moveSection() takes positions on screen, not column numbers, hence the visualIndex()
        // call.
        header->moveSection(header->visualIndex(Column::Peers), 1);
        header->setSortIndicator(Column::DownloadSpeed, Qt::DescendingOrder);
        EXPECT_EQ(window->model().sortColumn(), Column::DownloadSpeed);
        window->resize(777, 333);
        QApplication::processEvents();
        // Destroyed while shown, as at the application's exit.
    }
    // Looks at the file itself, to tell a layout that was not saved from one that was not read
    // back.
    EXPECT_FALSE(SettingsFile(iniPath).readText(DownloadsLayout::kColumnsKey, "").empty());

    std::unique_ptr<DownloadsWindow> window = openWindow();
    const QHeaderView* header = window->view()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(Column::Size), defaultWidth + 37);
    EXPECT_EQ(header->visualIndex(Column::Peers), 1);
    EXPECT_EQ(header->sortIndicatorSection(), Column::DownloadSpeed);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow in the header and the order of the rows are separate states, so both are checked.
    EXPECT_EQ(window->model().sortColumn(), Column::DownloadSpeed);
    EXPECT_EQ(window->model().sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(window->size(), QSize(777, 333));

    // Hiding saves too.
    window->view()->horizontalHeader()->resizeSection(Column::Name, 301);
    // This window still exists while the third one opens, so the width can only have been saved by
    // hiding, not by destruction.
    window->hide();
    std::unique_ptr<DownloadsWindow> third = openWindow();
    EXPECT_EQ(third->view()->horizontalHeader()->sectionSize(Column::Name), 301);
}

// Columns kept by a build with another set of columns must not scramble
// this one's.
TEST_F(DownloadsLayoutTest, ColumnsOfAnotherColumnSetGiveTheDefaults) {
    // Seven columns, resized, moved and sorted, so that any part of this state taken over by
    // mistake would show below.
    QStandardItemModel oldColumns(0, 7);
    QTableView oldView;
    oldView.setModel(&oldColumns);
    QHeaderView* oldHeader = oldView.horizontalHeader();
    oldHeader->resizeSection(1, 55);
    oldHeader->moveSection(6, 0);
    oldHeader->setSortIndicator(2, Qt::DescendingOrder);
    // Kept as this build keeps columns, and as a bare state.
    const std::string oldState = oldHeader->saveState().toBase64().toStdString();
    for (const std::string& kept : {"7:" + oldState, oldState}) {
        SCOPED_TRACE(kept.substr(0, 4));
        // Written anew on each pass, because the window of the pass before saves its own layout
        // when it is destroyed.
        ASSERT_TRUE(SettingsFile(iniPath).writeText(DownloadsLayout::kColumnsKey, kept));
        std::unique_ptr<DownloadsWindow> window = openWindow();
        const QHeaderView* header = window->view()->horizontalHeader();
        EXPECT_EQ(header->count(), DownloadsModel::ColumnCount);
        // A column out of place or hidden would mean that part of the foreign state got through.
        for (int column = 0; column < DownloadsModel::ColumnCount; ++column) {
            EXPECT_EQ(header->visualIndex(column), column);
            EXPECT_FALSE(header->isSectionHidden(column));
        }
        EXPECT_EQ(window->model().sortColumn(), -1);
    }

    // Nonsense in the file is no layout either.
    ASSERT_TRUE(SettingsFile(iniPath).writeText(DownloadsLayout::kColumnsKey, "10:not base64 !"));
    std::unique_ptr<DownloadsWindow> again = openWindow();
    EXPECT_EQ(again->view()->horizontalHeader()->count(), DownloadsModel::ColumnCount);
    EXPECT_EQ(again->model().sortColumn(), -1);
}

}  // namespace
}  // namespace vexel
