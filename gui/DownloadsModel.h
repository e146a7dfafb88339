// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "core/downloads/CategoryList.h"
#include "core/downloads/DownloadCounts.h"
#include "core/downloads/DownloadOrder.h"
#include "core/downloads/DownloadsModelRows.h"
#include "core/downloads/HistoryEntries.h"
#include "gui/FileTypeIcons.h"
#include "gui/FoldedNames.h"

namespace vexel {

// The downloads list's table: every row the last refresh brought, of which
// the filter's and the search's rows are shown, sorted by the column the
// user chose or in the engine's order. One model for any number of
// downloads, so the view draws only what is on screen.
//
// The engine's rows come with every refresh; Vexel's history, which may hold
// a year of downloads, comes whole once and then only as the entries written
// since. Its shown order is kept between refreshes, so a refresh costs what
// the engine's rows cost and the history joins them in one merge.
//
// A refresh tells the view only what changed: changed rows as dataChanged,
// rows that came, went or moved as a layout change that carries the
// selection and the current index along with their downloads.
class DownloadsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Name,
        Size,
        Progress,
        Downloaded,
        DownloadSpeed,
        UploadSpeed,
        TimeLeft,
        Peers,
        Status,
        Category,
        Error,
        ColumnCount
    };
    enum Role {
        // The Progress column's done share in per mille (int), for
        // ProgressBarDelegate.
        ProgressRole = Qt::UserRole + 1,
    };

    explicit DownloadsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Sorts by `column` from now on, every refresh too; -1 goes back to the
    // engine's order. The view calls it when a header is clicked.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Takes a refresh's rows, in the engine's order.
    void setRows(std::vector<DownloadRow> rows);
    // The same, with history entries (newest first) that follow the engine's
    // rows when the engine no longer lists them: all of them when
    // `historyReset`, else those written since, which replace any entry of
    // the same gid.
    void setRows(std::vector<DownloadRow> rows, HistoryEntries history, bool historyReset);
    void setFilter(DownloadFilter filter);
    DownloadFilter filter() const { return m_filter; }
    // Shows only the downloads whose name holds `text`, in any letter case;
    // empty shows all.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }
    // The categories the rows are shown in; the shipped ones until set.
    void setCategories(CategoryList list);
    const CategoryList& categories() const { return m_categoryList; }
    // Shows only the downloads of one category (an id of the list); empty
    // shows all. Combines with the filter and the search.
    void setCategoryFilter(const std::string& id);
    const std::string& categoryFilter() const { return m_categoryFilter; }
    // The sort column (-1: the engine's order) and its direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The shown row of `index`; nothing outside the list. A history
    // entry's row is built for the call.
    std::optional<DownloadRow> rowAt(int row) const;
    // The state of a shown row, Unknown outside the list; builds no row.
    DownloadState stateAt(int row) const;
    // The shown row of a gid, or -1.
    int rowOf(const std::string& gid) const;
    // Every row of the engine's last refresh, in its order, shown or not.
    const std::vector<DownloadRow>& allRows() const { return m_rows; }
    // Every history entry, newest first, shown or not (also those the
    // engine still lists).
    const HistoryEntries& history() const { return m_history; }
    // The sums over the engine's rows and the history entries it does not
    // list.
    DownloadTotals totals() const;
    // Of the same downloads, per status filter and per category, whatever
    // is shown. The history's part is counted only when it or the engine's
    // gids change.
    DownloadCounts counts() const;

    // "1.5 MB" style text of a byte count.
    static QString sizeText(std::uint64_t bytes);

private:
    // The shown rows, in the shown order, as references: an index into the
    // engine's `rows` (from 0), or a history entry j as -(j + 1).
    std::vector<int> arranged(const std::vector<DownloadRow>& rows) const;
    // The history's part of that, kept until the history, the engine's
    // gids, the filter, the search or the sort change.
    const std::vector<int>& arrangedHistory(const std::vector<DownloadRow>& rows) const;
    // Every history entry the engine does not list, in the shown order,
    // kept until the history, the engine's gids or the sort change.
    const std::vector<int>& historyOrder(const std::vector<DownloadRow>& rows) const;
    DownloadSortKey keyAt(int reference, const std::vector<DownloadRow>& rows) const;
    std::string_view gidAt(int reference, const std::vector<DownloadRow>& rows) const;
    // The row of a reference into m_rows or the history; a history entry's
    // row is built once for the cells of one row the view paints.
    const DownloadRow& rowFor(int reference) const;
    bool shows(const DownloadRow& row) const;
    bool inCategory(std::string_view id) const;
    bool showsHistory(std::size_t entry) const;
    // Moves to `visible` (over `incoming`, or the rows kept when null) as a
    // layout change: the view's selection follows the gids.
    void relayout(std::vector<int> visible, std::vector<DownloadRow>* incoming);
    // relayout() in two halves, for a change made between them: the first
    // tells the view and notes the gids of its persistent indexes.
    std::vector<std::string> beginRelayout();
    void endRelayout(std::vector<std::string> gids, std::vector<int> visible,
                     std::vector<DownloadRow>* incoming);
    void rearrange();
    QString text(const DownloadRow& row, int column) const;
    QVariant icon(const DownloadRow& row) const;
    QString statusText(const DownloadRow& row) const;

    std::vector<DownloadRow> m_rows;
    HistoryEntries m_history;
    mutable int m_builtReference = 0;
    mutable DownloadRow m_built;
    std::vector<int> m_visible;
    mutable std::vector<int> m_historyArranged;
    mutable bool m_historyArrangedKept = false;
    mutable std::vector<int> m_historyOrder;
    mutable bool m_historyOrderKept = false;
    // History entries the engine still lists, counted by historyOrder().
    mutable std::size_t m_historyListed = 0;
    // Those the engine does not list, counted by historyOrder() too.
    mutable DownloadCounts m_historyCounts;
    // Built on the first rowOf() after the shown rows moved: a refresh that
    // moves them does not pay for it.
    mutable std::unordered_map<std::string, int> m_visibleByGid;
    mutable bool m_visibleByGidKept = true;
    DownloadFilter m_filter = DownloadFilter::All;
    QString m_search;
    CategoryList m_categoryList = CategoryList::builtIns();
    std::string m_categoryFilter;
    // Category id to its shown name.
    std::unordered_map<std::string, QString> m_categoryNames;
    // m_search as FoldedNames keeps the names.
    std::string m_searchFolded;
    mutable FoldedNames m_historyNames;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Looked up once: data() runs for every cell the view paints.
    std::vector<QString> m_headers;
    std::vector<QString> m_stateTexts;
    QString m_metadataText;
    QString m_seedingText;
    QString m_downloadedText;
    QString m_peersText;
    mutable FileTypeIcons m_icons;
};

}  // namespace vexel
