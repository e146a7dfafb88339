// SPDX-License-Identifier: MIT
// The downloads window's side panel over a model holding downloads of every
// status and several categories, from the engine and from the history.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QListWidget>

#include "base/Translator.h"
#include "gui/DownloadsModel.h"
#include "gui/DownloadsSidePanel.h"

namespace vexel {
namespace {

// Feeds one model's counts and filters through the side panel and checks that the numbers and the
// remaining rows agree. The fixture loads the English texts, gives the model five engine rows and
// three history rows, and connects the panel's two signals to the model's status and category
// filters, so choosing a list row changes what shown() returns. Counts take the other direction
// and no signal carries them here: after a change of rows a test hands model->counts() to
// setCounts() itself.
DownloadRow download(const std::string& gid, DownloadState state, const std::string& category) {
    DownloadRow row;
    row.gid = gid;
    row.name = gid + ".bin";
    row.state = state;
    row.category = category;
    return row;
}

// QListWidget::item() gives null for a row outside the list, so the row asked for must exist.
QString countText(QListWidget* list, int row) {
    return list->item(row)->text();
}

class DownloadsSidePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global() = Translator();
        ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
        // Made in the language just loaded.
        model = std::make_unique<DownloadsModel>();
        sidePanel = std::make_unique<DownloadsSidePanel>();
        HistoryEntries history;
        // The engine still lists "done": counted once, as the engine's.
        history.append(download("done", DownloadState::Complete, "video"));
        history.append(download("old", DownloadState::Complete, "music"));
        history.append(download("oldFailed", DownloadState::Error, "user-removed"));
        model->setRows(
            {
                download("run", DownloadState::Active, "video"),
                download("wait", DownloadState::Waiting, ""),
                download("pause", DownloadState::Paused, "video"),
                download("done", DownloadState::Complete, "video"),
                download("fail", DownloadState::Error, "documents"),
            },
            std::move(history), true);
        sidePanel->setCategories(model->categories());
        QObject::connect(sidePanel.get(), &DownloadsSidePanel::statusChosen, model.get(),
                         &DownloadsModel::setFilter);
        QObject::connect(sidePanel.get(), &DownloadsSidePanel::categoryChosen, model.get(),
                         &DownloadsModel::setCategoryFilter);
        sidePanel->setCounts(model->counts());
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> gids;
        for (int row = 0; row < model->rowCount(); ++row) {
            gids.push_back(model->rowAt(row)->gid);
        }
        return gids;
    }

    // The panel puts one extra row before the categories, so index 0 is row 1. An unknown id gives
    // -1, which is no row of the list.
    int categoryRow(const char* id) const {
        // After "All categories", in the list's order.
        const auto& categories = model->categories().categories();
        for (std::size_t i = 0; i < categories.size(); ++i) {
            if (categories[i].id == id) {
                return static_cast<int>(i) + 1;
            }
        }
        return -1;
    }

    std::unique_ptr<DownloadsModel> model;
    std::unique_ptr<DownloadsSidePanel> sidePanel;
};

TEST_F(DownloadsSidePanelTest, CountsEveryStatusAndCategoryAndFiltersByBoth) {
    // The five single statuses add up to 8, not 7, because "pause" is counted under Waiting and
    // under Paused. The history's "done" adds nothing to Finished.
    const QStringList statuses = {"All (7)",    "Active (1)",   "Waiting (2)",
                                  "Paused (1)", "Finished (2)", "Failed (2)"};
    for (int row = 0; row < statuses.size(); ++row) {
        EXPECT_EQ(countText(sidePanel->statusList(), row), statuses[row]);
    }
    QListWidget* categories = sidePanel->categoryList();
    EXPECT_EQ(countText(categories, 0), QStringLiteral("All categories (7)"));
    EXPECT_EQ(countText(categories, categoryRow("video")), QStringLiteral("Video (3)"));
    EXPECT_EQ(countText(categories, categoryRow("music")), QStringLiteral("Music (1)"));
    // None kept, or a category since removed: "Other".
    EXPECT_EQ(countText(categories, categoryRow("other")), QStringLiteral("Other (2)"));
    EXPECT_EQ(countText(categories, categoryRow("programs")),
              QStringLiteral("Programs and disk images (0)"));

    // A category and a status together, then the search on top.
    categories->setCurrentRow(categoryRow("video"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"run", "pause", "done"}));
    sidePanel->statusList()->setCurrentRow(2);  // Waiting, which takes the paused in
    // "wait" has the status but no category, so only "pause" passes both filters.
    EXPECT_EQ(shown(), std::vector<std::string>{"pause"});
    sidePanel->statusList()->setCurrentRow(4);  // Finished
    categories->setCurrentRow(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"done", "old"}));
    // The search ignores case and works on top of Finished: "oldFailed" holds the letters too, but
    // its status keeps it out.
    model->setSearchText(QStringLiteral("OL"));
    EXPECT_EQ(shown(), std::vector<std::string>{"old"});
    model->setSearchText({});
    categories->setCurrentRow(categoryRow("other"));
    // "fail" failed as well, but its category is "documents", so "oldFailed" alone is left.
    sidePanel->statusList()->setCurrentRow(5);  // Failed
    EXPECT_EQ(shown(), std::vector<std::string>{"oldFailed"});
    EXPECT_EQ(model->index(0, DownloadsModel::Category).data().toString(), QStringLiteral("Other"));
}

TEST_F(DownloadsSidePanelTest, CountsFollowTheRowsAndARenamedCategoryShowsItsOwnName) {
    // Given rows alone, the model keeps the history from SetUp(). The engine no longer lists
    // "done", so its history row counts now: "run", "done" and "old" make Finished 3, and "run"
    // and "old" make Music 2.
    model->setRows({download("run", DownloadState::Complete, "music")});
    sidePanel->setCounts(model->counts());
    EXPECT_EQ(countText(sidePanel->statusList(), 1), QStringLiteral("Active (0)"));
    EXPECT_EQ(countText(sidePanel->statusList(), 4), QStringLiteral("Finished (3)"));
    EXPECT_EQ(countText(sidePanel->categoryList(), categoryRow("music")),
              QStringLiteral("Music (2)"));

    CategoryList renamed = CategoryList::builtIns();
    ASSERT_TRUE(renamed.rename("music", "Podcasts"));
    // The rename keeps the id "music", so the rows still belong to it. Both sides need the new
    // list: categoryRow() looks up the position in the model's list, while the text is read from
    // the panel.
    model->setCategories(renamed);
    sidePanel->setCategories(renamed);
    sidePanel->setCounts(model->counts());
    EXPECT_EQ(countText(sidePanel->categoryList(), categoryRow("music")),
              QStringLiteral("Podcasts (2)"));
    EXPECT_EQ(model->index(model->rowOf("run"), DownloadsModel::Category).data().toString(),
              QStringLiteral("Podcasts"));
}

}  // namespace
}  // namespace vexel
