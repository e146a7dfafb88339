// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QIcon>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>

#include "base/Translator.h"
#include "gui/DownloadsModel.h"

namespace vexel {
namespace {

using Column = DownloadsModel::Column;

// Being 64 bits wide, it keeps products such as 1024 * kMiB (1073741824 bytes, shown as "1.0 GB")
// in 64-bit arithmetic.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Replaces the whole global table before it loads the file, because a table keeps the first text
// of a key: Chinese loaded over English would leave the English texts standing. ASSERT_TRUE leaves
// only this helper, so after a failed load the failure is recorded but the calling test still goes
// on.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

// Fields not set here keep DownloadRow's defaults. The tests lean on that: a row without a speed
// sorts as the slowest, and one without a total length has no size to show.
DownloadRow row(const char* gid, const char* name, DownloadState state) {
    DownloadRow row;
    row.gid = gid;
    row.name = name;
    row.state = state;
    return row;
}

// One of each kind of download the list shows.
std::vector<DownloadRow> kindsOfDownloads() {
    // 1 MiB is left at 100 KiB/s, which is 10.24 s. The expected "11 s" pins down that the time
    // left is rounded up.
    DownloadRow http = row("http", "movie.mkv", DownloadState::Active);
    http.totalLength = 2 * kMiB;
    http.completedLength = kMiB;
    http.downloadSpeed = 100 * 1024;
    http.connections = 4;
    // 512 MiB left at 1 MiB/s is 512 s, hence "8 min 32 s". The seeders are set apart from the
    // connections because the Peers cell shows both.
    DownloadRow torrent = row("torrent", "album", DownloadState::Active);
    torrent.isTorrent = true;
    torrent.totalLength = 1024 * kMiB;
    torrent.completedLength = 512 * kMiB;
    torrent.downloadSpeed = kMiB;
    torrent.uploadSpeed = 50 * 1024;
    torrent.connections = 12;
    torrent.numSeeders = 3;
    // No length and no speed are set, so the size cell is empty and the time left is "∞". The
    // isMetadata flag goes with a status of its own, although the state is plain Active.
    DownloadRow metadata = row("metadata", "[METADATA]0123abcd", DownloadState::Active);
    metadata.isTorrent = true;
    metadata.isMetadata = true;
    metadata.connections = 2;
    // The state is still Active. That it is a torrent with its completed length equal to its total
    // is what sets it apart as "Seeding" with no time left.
    DownloadRow seeding = row("seeding", "song.flac", DownloadState::Active);
    seeding.isTorrent = true;
    seeding.totalLength = 30 * kMiB;
    seeding.completedLength = 30 * kMiB;
    seeding.uploadSpeed = 2048;
    seeding.connections = 5;
    DownloadRow notFound = row("notfound", "missing.bin", DownloadState::Error);
    notFound.errorCode = "3";
    notFound.errorMessage = "Resource not found";
    DownloadRow diskFull = row("diskfull", "big.iso", DownloadState::Error);
    diskFull.errorCode = "9";
    diskFull.errorMessage = "No space left on device";
    // The cell table expects this code to fall back to errorMessage, while codes 3 and 9 above
    // give translated texts that differ from their messages.
    DownloadRow odd = row("odd", "odd.bin", DownloadState::Error);
    odd.errorCode = "77";
    odd.errorMessage = "Something odd happened";
    DownloadRow finished = row("finished", "page.html", DownloadState::Complete);
    // 70000 / 1024 is 68.36, so the size cell reads "68.4 KB".
    finished.totalLength = 70000;
    finished.completedLength = 70000;
    DownloadRow paused = row("paused", "later.zip", DownloadState::Paused);
    paused.totalLength = 5 * kMiB;
    paused.completedLength = kMiB;
    // With the total length unset, the progress stays at 0.0%, the downloaded cell drops its "of"
    // part and the time left is "∞", even though bytes are arriving.
    DownloadRow unknownSize = row("unknown", "stream.bin", DownloadState::Active);
    unknownSize.completedLength = 300 * 1024;
    unknownSize.downloadSpeed = 10 * 1024;
    unknownSize.connections = 1;
    // The order counts: the filter test expects the rows that remain to come in this same order.
    return {http,     torrent, metadata, seeding, notFound,
            diskFull, odd,     finished, paused,  unknownSize};
}

// Reads the rows by their shown position, so the result reflects the filter, the search and the
// sort in force, not the order in which the rows were given to the model.
std::vector<std::string> shownGids(const DownloadsModel& model) {
    std::vector<std::string> gids;
    for (int i = 0; i < model.rowCount(); ++i) {
        gids.push_back(model.rowAt(i)->gid);
    }
    return gids;
}

// Entries are appended in the order given, and the history tests expect them to be shown in that
// order when no sort is chosen.
HistoryEntries historyOf(const std::vector<DownloadRow>& rows) {
    HistoryEntries entries;
    for (const DownloadRow& row : rows) {
        entries.append(row);
    }
    return entries;
}

// The view shown over the model, rows selected as the window selects them.
void showWithSelection(QTableView& view, DownloadsModel& model) {
    // setModel() gives the view a new selection model, so a test must fetch view.selectionModel()
    // after this call, not before.
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.show();
}

// Turns the selected positions back into gids, so a test can tell whether the selection followed
// its downloads or merely stayed at the same row numbers. Only rows selected across their whole
// width are counted by selectedRows().
std::vector<std::string> selectedGids(const DownloadsModel& model, const QTableView& view) {
    std::vector<std::string> gids;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
        gids.push_back(model.rowAt(index.row())->gid);
    }
    // selectedRows() promises no order, so the gids are sorted; expected lists are written in gid
    // order for the same reason.
    std::sort(gids.begin(), gids.end());
    return gids;
}

// Checks one table of expected cells against a model filled once per language. Cells are found by
// gid through rowOf(), so an entry does not depend on where its row stands.
TEST(DownloadsModelTest, CellTextsInBothLanguages) {
    const struct {
        const char* gid;
        Column column;
        const char* english;
        const char* chinese;
    } kCells[] = {
        {"http", Column::Name, "movie.mkv", "movie.mkv"},
        {"http", Column::Size, "2.0 MB", "2.0 MB"},
        {"http", Column::Progress, "50.0%", "50.0%"},
        {"http", Column::Downloaded, "1.0 MB of 2.0 MB", "1.0 MB / 2.0 MB"},
        {"http", Column::DownloadSpeed, "100.0 KB/s", "100.0 KB/s"},
        {"http", Column::UploadSpeed, "0 B/s", "0 B/s"},
        {"http", Column::TimeLeft, "11 s", "11 秒"},
        {"http", Column::Peers, "4", "4"},
        {"http", Column::Status, "Downloading", "下载中"},
        {"http", Column::Error, "", ""},
        {"torrent", Column::Downloaded, "512.0 MB of 1.0 GB", "512.0 MB / 1.0 GB"},
        {"torrent", Column::UploadSpeed, "50.0 KB/s", "50.0 KB/s"},
        {"torrent", Column::TimeLeft, "8 min 32 s", "8 分 32 秒"},
        {"torrent", Column::Peers, "12 (3 seeds)", "12（3 个种子）"},
        {"metadata", Column::Size, "", ""},
        {"metadata", Column::TimeLeft, "∞", "∞"},
        {"metadata", Column::Peers, "2 (0 seeds)", "2（0 个种子）"},
        {"metadata", Column::Status, "Getting metadata", "正在获取元数据"},
        // A finished torrent still sharing.
        {"seeding", Column::Status, "Seeding", "做种中"},
        {"seeding", Column::TimeLeft, "", ""},
        {"seeding", Column::UploadSpeed, "2.0 KB/s", "2.0 KB/s"},
        {"notfound", Column::Status, "Failed", "失败"},
        {"notfound", Column::Error, "The file was not found on the server.",
         "服务器上找不到该文件。"},
        {"notfound", Column::DownloadSpeed, "", ""},
        {"notfound", Column::TimeLeft, "", ""},
        {"notfound", Column::Peers, "", ""},
        {"diskfull", Column::Error, "There is not enough disk space.", "磁盘空间不足。"},
        // A code without words of Vexel's: the engine's own message.
        {"odd", Column::Error, "Something odd happened", "Something odd happened"},
        {"finished", Column::Size, "68.4 KB", "68.4 KB"},
        {"finished", Column::Progress, "100.0%", "100.0%"},
        {"finished", Column::Status, "Finished", "已完成"},
        {"finished", Column::TimeLeft, "", ""},
        {"finished", Column::Error, "", ""},
        {"paused", Column::Status, "Paused", "已暂停"},
        {"paused", Column::Downloaded, "1.0 MB of 5.0 MB", "1.0 MB / 5.0 MB"},
        {"paused", Column::TimeLeft, "", ""},
        {"paused", Column::Peers, "", ""},
        {"unknown", Column::Size, "", ""},
        {"unknown", Column::Progress, "0.0%", "0.0%"},
        {"unknown", Column::Downloaded, "300.0 KB", "300.0 KB"},
        {"unknown", Column::TimeLeft, "∞", "∞"},
    };
    // The language is loaded before a new model is made and filled, so no text from the previous
    // round can carry over.
    for (const bool chinese : {false, true}) {
        loadLanguage(chinese ? "zh.dat" : "en.dat");
        DownloadsModel model;
        model.setRows(kindsOfDownloads());
        EXPECT_EQ(model.headerData(Column::Peers, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromUtf8(chinese ? "连接" : "Peers"));
        for (const auto& cell : kCells) {
            SCOPED_TRACE(std::string(cell.gid) + " column " + std::to_string(cell.column) +
                         (chinese ? " zh" : " en"));
            const int shown = model.rowOf(cell.gid);
            // rowOf() gives -1 for a row that is not shown. Stopping here keeps that from reaching
            // index(), where an empty result could pass for one of the cells expected to be empty.
            ASSERT_GE(shown, 0);
            EXPECT_EQ(model.index(shown, cell.column).data().toString().toStdString(),
                      chinese ? cell.chinese : cell.english);
        }
    }
    // The translator is global and outlives this test, so English is put back for whatever runs
    // next in the same process.
    loadLanguage("en.dat");
}

TEST(DownloadsModelTest, ProgressRoleAndFileTypeIcons) {
    loadLanguage("en.dat");
    DownloadsModel model;
    model.setRows(kindsOfDownloads());
    // The role gives progress in thousandths: 1 MiB of 2 MiB is 500, and 70000 of 70000 bytes is
    // 1000.
    EXPECT_EQ(model.index(model.rowOf("http"), Column::Progress).data(DownloadsModel::ProgressRole),
              500);
    EXPECT_EQ(
        model.index(model.rowOf("finished"), Column::Progress).data(DownloadsModel::ProgressRole),
        1000);
    // Outside the Progress column the role has to answer with an invalid value; the Name column
    // stands for the others here.
    EXPECT_FALSE(model.index(0, Column::Name).data(DownloadsModel::ProgressRole).isValid());
    // The names include one without an extension ("album") and one in brackets, so an icon is
    // needed even where the name tells no file type.
    for (const char* gid : {"http", "torrent", "metadata", "seeding", "unknown"}) {
        SCOPED_TRACE(gid);
        const QVariant icon = model.index(model.rowOf(gid), Column::Name).data(Qt::DecorationRole);
        // Checked first because value<QIcon>() on a variant of another type yields a null icon,
        // which would hide the real cause of the failure.
        ASSERT_TRUE(icon.canConvert<QIcon>());
        EXPECT_FALSE(icon.value<QIcon>().isNull());
    }
    EXPECT_FALSE(model.index(0, Column::Size).data(Qt::DecorationRole).isValid());
}

TEST(DownloadsModelTest, SortsByTheChosenColumnAndKeepsItAcrossRefreshes) {
    loadLanguage("en.dat");
    // The four rows share one total length but differ in speed and connections, so a sort by size
    // is decided by the tie-break alone while the other number columns give orders of their own.
    DownloadRow a = row("a", "beta.iso", DownloadState::Active);
    a.downloadSpeed = 300;
    a.totalLength = 1000;
    a.connections = 5;
    DownloadRow b = row("b", "Alpha.zip", DownloadState::Active);
    b.downloadSpeed = 100;
    b.totalLength = 1000;
    b.connections = 9;
    DownloadRow c = row("c", "gamma.txt", DownloadState::Paused);
    c.totalLength = 1000;
    DownloadRow d = row("d", "delta.bin", DownloadState::Active);
    d.downloadSpeed = 200;
    d.totalLength = 1000;
    d.connections = 1;
    const std::vector<DownloadRow> rows = {a, b, c, d};

    DownloadsModel model;
    model.setRows(rows);
    // -1 means that no sort is chosen; the rows then stay in the order setRows() got them.
    EXPECT_EQ(model.sortColumn(), -1);
    const std::vector<std::string> engineOrder = {"a", "b", "c", "d"};
    EXPECT_EQ(shownGids(model), engineOrder);

    using Gids = std::vector<std::string>;
    // At 1000 bytes each, a needs 4 s, d 5 s and b 10 s. The paused c has no time left and comes
    // last in both directions, so descending is not simply ascending reversed. The same holds for
    // ties: equal sizes stay in ascending gid order even when the sort is descending.
    const struct {
        Column column;
        Qt::SortOrder order;
        Gids gids;
    } kSorts[] = {
        // Letter case does not count.
        {Column::Name, Qt::AscendingOrder, Gids{"b", "a", "d", "c"}},
        {Column::Name, Qt::DescendingOrder, Gids{"c", "d", "a", "b"}},
        {Column::DownloadSpeed, Qt::AscendingOrder, Gids{"c", "b", "d", "a"}},
        {Column::DownloadSpeed, Qt::DescendingOrder, Gids{"a", "d", "b", "c"}},
        // 1000 bytes at 300 B/s is 4 s; the paused one has no time left.
        {Column::TimeLeft, Qt::AscendingOrder, Gids{"a", "d", "b", "c"}},
        {Column::TimeLeft, Qt::DescendingOrder, Gids{"b", "d", "a", "c"}},
        {Column::Peers, Qt::DescendingOrder, Gids{"b", "a", "d", "c"}},
        // Equal sizes: the gid keeps the order the same on every refresh.
        {Column::Size, Qt::DescendingOrder, Gids{"a", "b", "c", "d"}},
        {Column::Status, Qt::AscendingOrder, Gids{"a", "b", "d", "c"}},
    };
    // The sorts run one after another on the same model, so each result also shows that nothing of
    // the previous order is left in it.
    for (const auto& sort : kSorts) {
        SCOPED_TRACE(std::to_string(sort.column) +
                     (sort.order == Qt::AscendingOrder ? " up" : " down"));
        model.sort(sort.column, sort.order);
        EXPECT_EQ(shownGids(model), sort.gids);
    }

    // The next refresh comes in the engine's order and is sorted as chosen.
    model.sort(Column::DownloadSpeed, Qt::DescendingOrder);
    // With b raised to 1000 the speeds are b 1000, a 300, d 200 and c 0. The model has to apply
    // the chosen sort inside setRows(), as sort() is not called again.
    std::vector<DownloadRow> next = rows;
    next[1].downloadSpeed = 1000;  // b
    model.setRows(next);
    EXPECT_EQ(shownGids(model), (Gids{"b", "a", "d", "c"}));
    // rowOf() answers with the shown position: b is second in the rows passed in, but first on
    // screen.
    EXPECT_EQ(model.rowOf("b"), 0);

    // Sorting by column -1 drops the sort and brings back the order of the last setRows().
    model.sort(-1, Qt::AscendingOrder);
    EXPECT_EQ(shownGids(model), engineOrder);
}

TEST(DownloadsModelTest, FiltersPausedOnesAndSearchesNames) {
    loadLanguage("en.dat");
    DownloadsModel model;
    model.setRows(kindsOfDownloads());
    model.setFilter(DownloadFilter::Paused);
    EXPECT_EQ(shownGids(model), std::vector<std::string>{"paused"});
    model.setFilter(DownloadFilter::Failed);
    EXPECT_EQ(shownGids(model), (std::vector<std::string>{"notfound", "diskfull", "odd"}));
    // The search narrows the filter's rows, in any letter case.
    model.setSearchText(QStringLiteral("BIN"));
    // "BIN" finds missing.bin and odd.bin but not big.iso, which passes the filter yet not the
    // search.
    EXPECT_EQ(shownGids(model), (std::vector<std::string>{"notfound", "odd"}));
    model.setFilter(DownloadFilter::All);
    // Changing the filter leaves the search text in force, so only stream.bin joins the two rows
    // already shown.
    EXPECT_EQ(shownGids(model), (std::vector<std::string>{"notfound", "odd", "unknown"}));
    // A download the model holds but does not show has no row, so the lookup gives -1.
    EXPECT_EQ(model.rowOf("http"), -1);
    model.setSearchText(QStringLiteral("nothing like it"));
    EXPECT_EQ(model.rowCount(), 0);
    // An empty text ends the search; with the filter back at All, the ten rows are shown again.
    model.setSearchText({});
    EXPECT_EQ(model.rowCount(), static_cast<int>(kindsOfDownloads().size()));
}

// Repainting 10 000 rows, or losing the selection, every second would make
// the list unusable: the view hears of the changed rows only.
TEST(DownloadsModelTest, ARefreshSignalsOnlyTheChangedRows) {
    loadLanguage("en.dat");
    std::vector<DownloadRow> rows;
    for (const char* gid : {"g0", "g1", "g2", "g3", "g4", "g5"}) {
        rows.push_back(row(gid, gid, DownloadState::Active));
    }
    DownloadsModel model;
    model.setRows(rows);
    // The spies are set up after the first fill, so the signals of that fill are not counted.
    QSignalSpy changed(&model, &DownloadsModel::dataChanged);
    QSignalSpy layout(&model, &DownloadsModel::layoutChanged);
    QSignalSpy reset(&model, &DownloadsModel::modelReset);

    model.setRows(rows);
    EXPECT_EQ(changed.count(), 0) << "nothing changed";

    // Rows 1, 3 and 4 change. Rows 3 and 4 are neighbours and are reported as one range, which
    // makes two signals for three changed rows. With no sort and no filter set, none of the
    // changes moves or hides a row.
    rows[1].downloadSpeed = 10;
    rows[3].completedLength = 20;
    rows[4].state = DownloadState::Paused;
    model.setRows(rows);
    // An ASSERT, because range() below reads the signals at 0 and 1 and would index past the end
    // of the spy's list if fewer had come.
    ASSERT_EQ(changed.count(), 2);
    // The first two arguments of dataChanged are the top left and bottom right index; they are
    // flattened to first row, first column, last row, last column.
    const auto range = [&](int signal) {
        const QModelIndex first = changed[signal][0].value<QModelIndex>();
        const QModelIndex last = changed[signal][1].value<QModelIndex>();
        return std::vector<int>{first.row(), first.column(), last.row(), last.column()};
    };
    EXPECT_EQ(range(0), (std::vector<int>{1, 0, 1, DownloadsModel::ColumnCount - 1}));
    EXPECT_EQ(range(1), (std::vector<int>{3, 0, 4, DownloadsModel::ColumnCount - 1}));
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.index(1, Column::DownloadSpeed).data().toString(), QStringLiteral("10 B/s"));
}

TEST(DownloadsModelTest, SelectionAndCurrentRowFollowTheirDownloads) {
    loadLanguage("en.dat");
    std::vector<DownloadRow> rows;
    for (const char* gid : {"g0", "g1", "g2", "g3"}) {
        rows.push_back(row(gid, gid, DownloadState::Active));
    }
    // The speeds fall from g0 to g3, so the ascending sort further down turns these rows round
    // completely.
    rows[0].downloadSpeed = 40;
    rows[1].downloadSpeed = 30;
    rows[2].downloadSpeed = 20;
    rows[3].downloadSpeed = 10;
    DownloadsModel model;
    QTableView view;
    showWithSelection(view, model);
    model.setRows(rows);
    QItemSelectionModel* selection = view.selectionModel();
    for (const char* gid : {"g1", "g2"}) {
        // Select adds to what is already selected, and Rows widens the one index to its whole row.
        // Without Rows, selectedRows() would not report it.
        selection->select(model.index(model.rowOf(gid), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // NoUpdate moves the current index without touching the selection. A column other than 0 is
    // used so that the test notices if the current cell loses its column.
    selection->setCurrentIndex(model.index(model.rowOf("g2"), Column::Status),
                               QItemSelectionModel::NoUpdate);
    // A view's selection model drops its selection when the model is reset, so the count has to be
    // zero at the end, after the inserts, removals and sorts.
    QSignalSpy reset(&model, &DownloadsModel::modelReset);
    // Reads the current index anew on each call and names it by gid and column, since its row
    // number changes as rows move.
    const auto current = [&] {
        const QModelIndex index = selection->currentIndex();
        return index.isValid()
                   ? model.rowAt(index.row())->gid + "/" + std::to_string(index.column())
                   : std::string("none");
    };
    using Gids = std::vector<std::string>;

    // One arrives in front, one that was not selected goes.
    DownloadRow fresh = row("new", "new", DownloadState::Active);
    // After the insert g0 stands at index 1, and that is the one erased. What is left is new, g1,
    // g2, g3.
    rows.insert(rows.begin(), fresh);
    rows.erase(rows.begin() + 1);  // g0
    model.setRows(rows);
    EXPECT_EQ(shownGids(model), (Gids{"new", "g1", "g2", "g3"}));
    EXPECT_EQ(selectedGids(model, view), (Gids{"g1", "g2"}));
    EXPECT_EQ(current(), "g2/" + std::to_string(Column::Status));

    // The sort turns the rows round.
    model.sort(Column::DownloadSpeed, Qt::AscendingOrder);
    // The new row has no speed and counts as 0, ahead of g3 at 10, g2 at 20 and g1 at 30.
    EXPECT_EQ(shownGids(model), (Gids{"new", "g3", "g2", "g1"}));
    EXPECT_EQ(selectedGids(model, view), (Gids{"g1", "g2"}));
    EXPECT_EQ(current(), "g2/" + std::to_string(Column::Status));

    // A refresh whose speeds move rows under the sort.
    rows[1].downloadSpeed = 1;  // g1
    // The speeds are now new 0, g1 1, g3 10 and g2 20. The selected rows were neighbours and now
    // have g3 between them, which must not become selected.
    model.setRows(rows);
    EXPECT_EQ(shownGids(model), (Gids{"new", "g1", "g3", "g2"}));
    EXPECT_EQ(selectedGids(model, view), (Gids{"g1", "g2"}));

    // A selected one goes: the rest of the selection stays.
    rows.erase(rows.begin() + 2);  // g2
    model.setRows(rows);
    EXPECT_EQ(selectedGids(model, view), (Gids{"g1"}));
    EXPECT_EQ(reset.count(), 0);
}

// The last argument of setRows() tells how to take the history: true means the entries are the
// whole history and replace what the model holds, false means they are only those written since
// the last call and are added to it.
TEST(DownloadsModelTest, HistoryFollowsTheEngineRowsAndTakesOnlyWhatIsNew) {
    loadLanguage("en.dat");
    const auto entry = [](const char* gid, DownloadState state, std::uint64_t size) {
        DownloadRow done = row(gid, gid, state);
        done.totalLength = size;
        return done;
    };
    // h2 is both here and in the history passed below, to test that a download known from both
    // sides appears once.
    std::vector<DownloadRow> engineRows = {row("e1", "e1", DownloadState::Active),
                                           entry("h2", DownloadState::Complete, 5)};
    DownloadsModel model;
    QTableView view;
    showWithSelection(view, model);
    QSignalSpy changed(&model, &DownloadsModel::dataChanged);
    QSignalSpy layout(&model, &DownloadsModel::layoutChanged);
    using Gids = std::vector<std::string>;

    // The whole history: entries the engine still lists are shown once, as
    // the engine has them.
    model.setRows(
        engineRows,
        historyOf({entry("h1", DownloadState::Complete, 30),
                   entry("h2", DownloadState::Complete, 5), entry("h3", DownloadState::Error, 20)}),
        true);
    // Engine rows come first, then the history in its own order without h2. The total below is 4,
    // so h2 is counted once as well.
    EXPECT_EQ(shownGids(model), (Gids{"e1", "h2", "h1", "h3"}));
    EXPECT_FALSE(model.rowAt(1)->fromHistory);
    EXPECT_TRUE(model.rowAt(2)->fromHistory);
    EXPECT_EQ(model.totals().count, 4u);
    view.selectionModel()->select(model.index(model.rowOf("h3"), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // A refresh without history news repaints the engine's changed row only.
    engineRows[0].downloadSpeed = 7;
    // The spies have seen the first fill, so they are emptied before the refresh that is to be
    // measured.
    changed.clear();
    layout.clear();
    // An empty history with false means no news: the entries already held stay as they are.
    model.setRows(engineRows, {}, false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(layout.count(), 0);

    // The engine forgets h2: its history entry is shown in its place there.
    engineRows.pop_back();
    model.setRows(engineRows, {}, false);
    // h2 comes back between h1 and h3, the place it had in the history. The model therefore keeps
    // an entry while an engine row hides it.
    EXPECT_EQ(shownGids(model), (Gids{"e1", "h1", "h2", "h3"}));
    EXPECT_TRUE(model.rowAt(2)->fromHistory);

    // Written since: a new entry and h1 written again, both in front; the
    // selection stays on its download; a sort and a filter take in the
    // history.
    model.setRows(engineRows,
                  historyOf({entry("h4", DownloadState::Complete, 10),
                             entry("h1", DownloadState::Error, 40)}),
                  false);
    // The new h1 takes the place of the old one instead of being listed twice, and its state below
    // is now Error, from the newer entry.
    EXPECT_EQ(shownGids(model), (Gids{"e1", "h4", "h1", "h2", "h3"}));
    EXPECT_EQ(model.rowAt(2)->state, DownloadState::Error);
    EXPECT_EQ(selectedGids(model, view), (Gids{"h3"}));
    model.sort(Column::Size, Qt::DescendingOrder);
    // By size this is h1 40, h3 20, h4 10, h2 5, and e1 last with no size set.
    EXPECT_EQ(shownGids(model), (Gids{"h1", "h3", "h4", "h2", "e1"}));
    model.setFilter(DownloadFilter::Failed);
    EXPECT_EQ(shownGids(model), (Gids{"h1", "h3"}));
    EXPECT_EQ(selectedGids(model, view), (Gids{"h3"}));
    // The totals count the five downloads the model holds, although the filter shows only two of
    // them.
    EXPECT_EQ(model.totals().count, 5u);
    // A search keeps the sorted order and the filter.
    model.setSearchText(QStringLiteral("H3"));
    EXPECT_EQ(shownGids(model), (Gids{"h3"}));
    model.setFilter(DownloadFilter::All);
    model.setSearchText(QStringLiteral("h"));
    // With the filter lifted, "h" leaves out e1 alone, and the rows still follow the sort by size
    // chosen earlier.
    EXPECT_EQ(shownGids(model), (Gids{"h1", "h3", "h4", "h2"}));
    model.setSearchText({});
    model.setFilter(DownloadFilter::Failed);

    // The whole history again (after a removal).
    model.setRows(engineRows, historyOf({entry("h3", DownloadState::Error, 20)}), true);
    // With true, the single entry replaces the history, so h1, h2 and h4 are gone. e1 is still
    // held but is hidden by the Failed filter.
    EXPECT_EQ(shownGids(model), (Gids{"h3"}));
    EXPECT_EQ(selectedGids(model, view), (Gids{"h3"}));
    EXPECT_EQ(model.history().size(), 1u);
}

TEST(DownloadsModelTest, SearchFoldsCaseInEveryScriptOverEngineAndHistoryAlike) {
    using Gids = std::vector<std::string>;
    // No language is loaded because only gids are compared, never translated texts.
    DownloadsModel model;
    model.setRows({row("e1", "Ärger-Bericht.PDF", DownloadState::Active)},
                  historyOf({row("h1", "ärger.iso", DownloadState::Complete),
                             row("h2", "ΣΟΦΙΑ.mkv", DownloadState::Complete),
                             row("h3", "下载列表.txt", DownloadState::Error),
                             row("h4", "Straße.zip", DownloadState::Complete)}),
                  true);
    // The typed text and the stored names differ in letter case beyond ASCII, as with "σοφια"
    // against "ΣΟΦΙΑ". "ÄRGER" must find the engine's e1 and the history's h1 alike, and "."
    // matches the five names because each has an extension.
    const struct {
        const char* typed;
        Gids shown;
    } kCases[] = {
        {"ÄRGER", {"e1", "h1"}}, {"pdf", {"e1"}},        {"σοφια", {"h2"}},
        {"列表", {"h3"}},        {"straße.ZIP", {"h4"}}, {".", {"e1", "h1", "h2", "h3", "h4"}},
        {"nothing", {}},
    };
    for (const auto& c : kCases) {
        // Each text replaces the one before without clearing it in between, so a wider search has
        // to bring back rows that a narrower one had hidden.
        model.setSearchText(QString::fromUtf8(c.typed));
        EXPECT_EQ(shownGids(model), c.shown) << c.typed;
    }
    // An entry written while a search is typed is searched too.
    model.setSearchText(QStringLiteral("ärger"));
    model.setRows({row("e1", "Ärger-Bericht.PDF", DownloadState::Active)},
                  historyOf({row("h5", "ÄRGER-2.iso", DownloadState::Complete)}), false);
    // h5 comes before h1 because newly written entries go in front of the older history, and both
    // follow the engine's row.
    EXPECT_EQ(shownGids(model), (Gids{"e1", "h5", "h1"}));
}

}  // namespace
}  // namespace vexel
