// SPDX-License-Identifier: MIT
#include "gui/DownloadsModel.h"
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QLocale>

#include "base/Translator.h"
#include "core/downloads/DownloadOrder.h"
#include "core/downloads/DownloadText.h"
#include "gui/CategoryNames.h"

namespace vexel {

namespace {

// Merges the engine's rows and the stored history into one table, then filters and sorts it for
// the view. The shown rows are references in m_visible: 0 and up index m_rows, negative ones name
// history entries. The sort, filter, category and search setters drop the kept history orders they
// affect and end in rearrange(), which gets new references from arranged() and announces them
// through relayout(). setRows() picks between such a layout change and plain dataChanged signals.
// arrangedHistory() filters what historyOrder() sorts, so dropping the second order means dropping
// the first too.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The order of a model column; failed ones sort among the states.
DownloadColumn orderColumn(int column) {
    // Must stay in the order of DownloadsModel::Column, which indexes it unchecked: sort() lets no
    // column outside 0 to ColumnCount - 1 through, and -1 is tested before the call. Column 10,
    // Error, gives DownloadColumn::Status.
    static constexpr std::array<DownloadColumn, DownloadsModel::ColumnCount> kColumns = {
        DownloadColumn::Name,       DownloadColumn::Size,          DownloadColumn::Progress,
        DownloadColumn::Downloaded, DownloadColumn::DownloadSpeed, DownloadColumn::UploadSpeed,
        DownloadColumn::TimeLeft,   DownloadColumn::Peers,         DownloadColumn::Status,
        DownloadColumn::Category,   DownloadColumn::Status,
    };
    return kColumns[static_cast<std::size_t>(column)];
}

// The test for a total above zero matters: a torrent whose size is still unknown has 0 of 0 bytes
// and would otherwise pass as finished.
bool isSeeding(const DownloadRow& row) {
    return row.isTorrent && !row.isMetadata && row.state == DownloadState::Active &&
           row.totalLength > 0 && row.completedLength >= row.totalLength;
}

}  // namespace

DownloadsModel::DownloadsModel(QObject* parent) : QAbstractTableModel(parent) {
    // In the order of Column.
    for (const char* key :
         {"downloads_name", "downloads_size", "downloads_progress", "downloads_downloaded",
          "downloads_download_speed", "downloads_upload_speed", "downloads_time_left",
          "downloads_peers", "downloads_status", "downloads_category", "downloads_error"}) {
        // The place in m_headers is the section headerData() looks up, so a new column needs its
        // key at the same place as in the enum.
        m_headers.push_back(translated(key));
    }
    // In the order of DownloadState.
    for (const char* key :
         {"downloads_state_active", "downloads_state_waiting", "downloads_state_paused",
          "downloads_state_complete", "downloads_state_error", "downloads_state_removed"}) {
        m_stateTexts.push_back(translated(key));
    }
    // An empty seventh text after the six named ones, so a state with the value 6 finds an entry
    // and shows blank instead of reading past the end.
    m_stateTexts.emplace_back();
    m_metadataText = translated("downloads_state_metadata");
    m_seedingText = translated("downloads_state_seeding");
    m_downloadedText = translated("downloads_downloaded_of");
    m_peersText = translated("downloads_peers_seeds");
    // The list itself has a default already, but m_categoryNames is filled here, and text() needs
    // a name for each category it resolves to.
    setCategories(CategoryList::builtIns());
}

int DownloadsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int DownloadsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadsModel::data(const QModelIndex& index, int role) const {
    // Only the row is checked here; a column outside the enum falls through to an empty value
    // further down.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_visible.size()) {
        return {};
    }
    // For a history entry this points at m_built, which the next rowFor() of another history entry
    // overwrites, so it must not be kept beyond this call.
    const DownloadRow* row = &rowFor(m_visible[static_cast<std::size_t>(index.row())]);
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return text(*row, column);
        case Qt::DecorationRole:
            return column == Name ? icon(*row) : QVariant();
        case ProgressRole:
            return column == Progress ? QVariant(row->progressPerMille()) : QVariant();
        case Qt::TextAlignmentRole:
            // Columns of words and the progress bar keep the view's default alignment; the
            // remaining ones hold figures and line up on the right.
            if (column == Name || column == Progress || column == Status || column == Category ||
                column == Error) {
                return {};
            }
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QString DownloadsModel::text(const DownloadRow& row, int column) const {
    const bool active = row.state == DownloadState::Active;
    switch (column) {
        case Name:
            return QString::fromStdString(row.name);
        case Size:
            // Zero is the engine's "not known yet" until the download is done.
            if (row.totalLength == 0 && row.state != DownloadState::Complete) {
                return {};
            }
            return sizeText(row.totalLength);
        case Progress:
            // Per mille to percent with one decimal: 455 shows as "45.5%".
            return QString::number(row.progressPerMille() / 10.0, 'f', 1) + QLatin1Char('%');
        case Downloaded:
            // With no known total there is nothing to put after "of", so the received bytes stand
            // alone.
            if (row.totalLength == 0) {
                return sizeText(row.completedLength);
            }
            return m_downloadedText.arg(sizeText(row.completedLength), sizeText(row.totalLength));
        case DownloadSpeed:
            return active ? sizeText(row.downloadSpeed) + QStringLiteral("/s") : QString();
        case UploadSpeed:
            return active ? sizeText(row.uploadSpeed) + QStringLiteral("/s") : QString();
        case TimeLeft:
            // A seeding torrent is active but has nothing left to fetch, so it has no time left to
            // show.
            if (!active || isSeeding(row)) {
                return {};
            }
            return QString::fromStdString(DownloadText::timeLeft(row.secondsLeft()));
        case Peers:
            if (!active) {
                return {};
            }
            // arg() fills the lowest numbered place first, so the connections go into the first
            // place of the translated text and the seeders into the second.
            return row.isTorrent ? m_peersText.arg(row.connections).arg(row.numSeeders)
                                 : QString::number(row.connections);
        case Status:
            return statusText(row);
        case Category:
            // Resolved against the list first, so an id the list no longer has still leads to a
            // shown category. at() throws for an id without a name, which is why setCategories()
            // must rebuild names and list together.
            return m_categoryNames.at(m_categoryList.resolve(row.category).id);
        case Error:
            if (row.state != DownloadState::Error) {
                return {};
            }
            return QString::fromStdString(DownloadText::error(row.errorCode, row.errorMessage));
        default:
            return {};
    }
}

QVariant DownloadsModel::icon(const DownloadRow& row) const {
    if (row.isMetadata) {
        return m_icons.forTorrent();
    }
    const QString name = QString::fromStdString(row.name);
    return row.isTorrent ? m_icons.forTorrentName(name) : m_icons.forFileName(name);
}

QString DownloadsModel::statusText(const DownloadRow& row) const {
    // Metadata replaces just the active text: a paused metadata download still shows as paused.
    if (row.state == DownloadState::Active && row.isMetadata) {
        return m_metadataText;
    }
    if (isSeeding(row)) {
        return m_seedingText;
    }
    // Indexed by the enum's value, so the texts loaded in the constructor must keep the order of
    // DownloadState.
    return m_stateTexts[static_cast<std::size_t>(row.state)];
}

QVariant DownloadsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_headers[static_cast<std::size_t>(section)];
}

void DownloadsModel::sort(int column, Qt::SortOrder order) {
    // Any column outside the table means the engine's order. The direction is reset as well, so
    // that sort(-1, Qt::DescendingOrder) on an unsorted list compares equal below and does no
    // work.
    if (column < 0 || column >= ColumnCount) {
        column = -1;
        order = Qt::AscendingOrder;
    }
    if (column == m_sortColumn && order == m_sortOrder) {
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    // The sorted history depends on column and direction, and the filtered history is taken from
    // it, so neither can be kept.
    m_historyOrderKept = false;
    m_historyArrangedKept = false;
    rearrange();
}

void DownloadsModel::setRows(std::vector<DownloadRow> rows) {
    // An empty history without a reset means "nothing new", so the entries already held stay.
    setRows(std::move(rows), {}, false);
}

void DownloadsModel::setRows(std::vector<DownloadRow> rows, HistoryEntries history,
                             bool historyReset) {
    // A reset with no entries comes this way too: it empties the history.
    if (historyReset || !history.empty()) {
        // Taken in a layout change: the persistent indexes name history
        // entries by their old places.
        std::vector<std::string> kept = beginRelayout();
        if (historyReset) {
            m_history = std::move(history);
        } else {
            m_history.prepend(history);
        }
        m_historyOrderKept = false;
        m_historyArrangedKept = false;
        // Folded names are looked up by an entry's place, and the places have just changed.
        m_historyNames.forget();
        // The same reference may now name another entry. 0 stands for "none built", as history
        // references start at -1.
        m_builtReference = 0;
        // Works on the new rows while m_rows still holds the old ones; endRelayout() swaps them in
        // together with these references.
        std::vector<int> visible = arranged(rows);
        endRelayout(std::move(kept), std::move(visible), &rows);
        return;
    }
    // Which history entries the engine still lists follows its gids.
    bool sameGids = rows.size() == m_rows.size();
    // Compares place by place and stops at the first difference. Rows that merely changed their
    // order also count as different, which costs one more sort of the history but never leaves a
    // stale one.
    for (std::size_t i = 0; sameGids && i < rows.size(); ++i) {
        sameGids = rows[i].gid == m_rows[i].gid;
    }
    if (!sameGids) {
        m_historyOrderKept = false;
        m_historyArrangedKept = false;
    }
    std::vector<int> visible = arranged(rows);
    // History entries keep their references while the history is unchanged.
    bool sameOrder = visible.size() == m_visible.size();
    for (std::size_t i = 0; sameOrder && i < visible.size(); ++i) {
        const int now = visible[i];
        const int before = m_visible[i];
        // Engine rows are compared by gid, not by index: when a hidden download arrives in front,
        // reference 1 becomes 2 though the shown download is the same. A history entry matches
        // only its own reference.
        sameOrder = now < 0 || before < 0 ? now == before
                                          : rows[static_cast<std::size_t>(now)].gid ==
                                                m_rows[static_cast<std::size_t>(before)].gid;
    }
    if (!sameOrder) {
        relayout(std::move(visible), &rows);
        return;
    }
    // The same downloads in the same places: only the changed rows repaint,
    // in as few signals as there are runs of them.
    std::vector<std::pair<int, int>> changed;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // Needs the old m_rows and m_visible, so the comparison has to finish before both are
        // replaced below. History entries are skipped because the history did not change on this
        // path.
        if (visible[i] < 0 || rows[static_cast<std::size_t>(visible[i])] ==
                                  m_rows[static_cast<std::size_t>(m_visible[i])]) {
            continue;
        }
        const int shown = static_cast<int>(i);
        // Extends the last run when this row directly follows it. Changes in shown rows 2, 3, 4
        // and 7 become the runs (2, 4) and (7, 7), so two signals.
        if (!changed.empty() && changed.back().second == shown - 1) {
            changed.back().second = shown;
        } else {
            changed.emplace_back(shown, shown);
        }
    }
    m_rows = std::move(rows);
    // Stored even though the order is the same, since the engine indexes behind it may have
    // shifted. The gid lookup of rowOf() stays valid: every shown place keeps its gid.
    m_visible = std::move(visible);
    // Sent after the new rows are in place, because a view may call data() from within the signal.
    for (const auto& [first, last] : changed) {
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
    }
}

DownloadTotals DownloadsModel::totals() const {
    DownloadTotals sums = DownloadsModelRows::totals(m_rows);
    // Entries the engine still lists are already in its own sums: with 500 entries, 3 of them
    // listed, 497 are added. historyOrder() keeps m_historyListed up to date whenever the shown
    // rows are arranged.
    sums.count += m_history.size() - m_historyListed;
    return sums;
}

void DownloadsModel::setFilter(DownloadFilter filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    // The sorted history stays, as no filter has a part in it; just the selection from it is made
    // anew.
    m_historyArrangedKept = false;
    rearrange();
}

DownloadCounts DownloadsModel::counts() const {
    DownloadCounts counts;
    for (const DownloadRow& row : m_rows) {
        counts.add(row.state, row.category, m_categoryList);
    }
    // Called for its side effect: it recounts m_historyCounts if the history order was dropped,
    // and returns at once otherwise.
    historyOrder(m_rows);
    counts += m_historyCounts;
    return counts;
}

void DownloadsModel::setCategories(CategoryList list) {
    m_categoryNames.clear();
    for (const vexel::Category& category : list.categories()) {
        m_categoryNames.emplace(category.id, CategoryNames::of(category));
    }
    m_categoryList = std::move(list);
    // A filter on a category that is gone from the list is lifted, so all categories show again.
    if (!m_categoryFilter.empty() && m_categoryList.find(m_categoryFilter) == nullptr) {
        m_categoryFilter.clear();
    }
    // A removed category's downloads count and show as "Other" now.
    m_historyOrderKept = false;
    m_historyArrangedKept = false;
    rearrange();
}

void DownloadsModel::setCategoryFilter(const std::string& id) {
    if (id == m_categoryFilter) {
        return;
    }
    m_categoryFilter = id;
    m_historyArrangedKept = false;
    rearrange();
}

void DownloadsModel::setSearchText(const QString& text) {
    if (text == m_search) {
        return;
    }
    m_search = text;
    // Folded once here the way the names are folded, so that each comparison is a plain substring
    // search.
    m_searchFolded = FoldedNames::folded(text);
    m_historyArrangedKept = false;
    rearrange();
}

void DownloadsModel::rearrange() {
    // The references are computed before the view hears of the change; the null keeps the engine's
    // rows as they are.
    relayout(arranged(m_rows), nullptr);
}

void DownloadsModel::relayout(std::vector<int> visible, std::vector<DownloadRow>* incoming) {
    endRelayout(beginRelayout(), std::move(visible), incoming);
}

std::vector<std::string> DownloadsModel::beginRelayout() {
    emit layoutAboutToBeChanged();
    // The view's selection and current index are persistent indexes: each
    // goes to its download's new row, or away with the download.
    std::vector<std::string> gids;
    for (const QModelIndex& index : persistentIndexList()) {
        const bool shown =
            index.row() >= 0 && static_cast<std::size_t>(index.row()) < m_visible.size();
        // Copied into strings, since the rows and the history that the views point into are
        // replaced before endRelayout() reads them. An index outside the shown rows leaves an
        // empty string, which keeps the list in step with persistentIndexList().
        gids.emplace_back(shown ? gidAt(m_visible[static_cast<std::size_t>(index.row())], m_rows)
                                : std::string_view());
    }
    return gids;
}

// Takes the gids from beginRelayout() and matches them to the persistent indexes by position, so
// no persistent index may be created or dropped between the two halves.
void DownloadsModel::endRelayout(std::vector<std::string> gids, std::vector<int> visible,
                                 std::vector<DownloadRow>* incoming) {
    const QModelIndexList before = persistentIndexList();
    if (incoming != nullptr) {
        m_rows = std::move(*incoming);
    }
    // Has to be set before index() is called below, which gives an invalid index for a row beyond
    // rowCount().
    m_visible = std::move(visible);
    m_visibleByGidKept = false;
    // One pass over the new rows finds the few rows the persistent indexes
    // were on.
    std::unordered_map<std::string_view, int> newRowOf;
    for (const std::string& gid : gids) {
        if (!gid.empty()) {
            // Several persistent indexes on one row, one per column for instance, share a gid and
            // make a single key. -1 marks it as not found yet.
            newRowOf.emplace(gid, -1);
        }
    }
    std::size_t unfound = newRowOf.size();
    for (std::size_t i = 0; i < m_visible.size() && unfound > 0; ++i) {
        const auto found = newRowOf.find(gidAt(m_visible[i], m_rows));
        // The test for a negative value takes the first match alone, so unfound drops once per gid
        // and the scan can end as soon as all are placed.
        if (found != newRowOf.end() && found->second < 0) {
            found->second = static_cast<int>(i);
            --unfound;
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const std::string& gid = gids[static_cast<std::size_t>(i)];
        // The lookup cannot miss: every gid that is not empty was put into the map above. What
        // remains at -1 is no longer shown.
        const int row = gid.empty() ? -1 : newRowOf.find(gid)->second;
        // An invalid index tells Qt to drop the persistent one, which takes the selection off a
        // download that left the list.
        after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    // Must come before layoutChanged(), when views go back to using their persistent indexes.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

std::optional<DownloadRow> DownloadsModel::rowAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_visible.size()) {
        return std::nullopt;
    }
    // Returned as a copy, so the caller's row survives the next history entry built into m_built.
    return rowFor(m_visible[static_cast<std::size_t>(row)]);
}

DownloadState DownloadsModel::stateAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_visible.size()) {
        return DownloadState::Unknown;
    }
    const int reference = m_visible[static_cast<std::size_t>(row)];
    // A negative reference turns back into its entry by the reverse of -(j + 1): -3 gives entry 2.
    return reference >= 0 ? m_rows[static_cast<std::size_t>(reference)].state
                          : m_history.state(static_cast<std::size_t>(-(reference + 1)));
}

const DownloadRow& DownloadsModel::rowFor(int reference) const {
    if (reference >= 0) {
        return m_rows[static_cast<std::size_t>(reference)];
    }
    // data() asks for one cell at a time, so consecutive cells of a history row find it already
    // built. The initial 0 equals no history reference and forces the first build.
    if (reference != m_builtReference) {
        m_built = m_history.row(static_cast<std::size_t>(-(reference + 1)));
        m_builtReference = reference;
    }
    return m_built;
}

// Takes the rows as an argument because setRows() sorts incoming rows before they become m_rows;
// history references are read from m_history either way.
DownloadSortKey DownloadsModel::keyAt(int reference, const std::vector<DownloadRow>& rows) const {
    return reference >= 0 ? DownloadSortKey::of(rows[static_cast<std::size_t>(reference)])
                          : m_history.sortKey(static_cast<std::size_t>(-(reference + 1)));
}

// The view points into the given rows or the history and lasts no longer than they stay unchanged.
std::string_view DownloadsModel::gidAt(int reference, const std::vector<DownloadRow>& rows) const {
    return reference >= 0 ? std::string_view(rows[static_cast<std::size_t>(reference)].gid)
                          : m_history.gid(static_cast<std::size_t>(-(reference + 1)));
}

int DownloadsModel::rowOf(const std::string& gid) const {
    // endRelayout() clears the flag, and the map is rebuilt here from the current references.
    // Hidden downloads are not in it and give -1, like unknown ones.
    if (!m_visibleByGidKept) {
        m_visibleByGid.clear();
        m_visibleByGid.reserve(m_visible.size());
        for (std::size_t i = 0; i < m_visible.size(); ++i) {
            m_visibleByGid.emplace(gidAt(m_visible[i], m_rows), static_cast<int>(i));
        }
        m_visibleByGidKept = true;
    }
    const auto it = m_visibleByGid.find(gid);
    return it == m_visibleByGid.end() ? -1 : it->second;
}

QString DownloadsModel::sizeText(std::uint64_t bytes) {
    static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit however large the value. 1536 is divided once and shows as 1.5 KB,
    // with the decimal mark of the system's locale; 512 stays in bytes without decimals.
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : 1;
    return QLocale::system().toString(value, 'f', decimals) + QLatin1Char(' ') +
           QLatin1String(kUnits[unit]);
}

std::vector<int> DownloadsModel::arranged(const std::vector<DownloadRow>& rows) const {
    std::vector<int> own;
    own.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (shows(rows[i])) {
            own.push_back(static_cast<int>(i));
        }
    }
    const std::vector<int>& history = arrangedHistory(rows);
    std::vector<int> visible;
    visible.reserve(own.size() + history.size());
    // Unsorted, the engine's rows come first in its order and the history follows, newest first.
    if (m_sortColumn < 0) {
        visible = std::move(own);
        visible.insert(visible.end(), history.begin(), history.end());
        return visible;
    }
    const DownloadOrder order(orderColumn(m_sortColumn), m_sortOrder == Qt::DescendingOrder);
    const auto before = [&](int a, int b) { return order(keyAt(a, rows), keyAt(b, rows)); };
    // Just the engine's rows are sorted; the history arrives sorted by the same column and
    // direction. std::merge relies on that, so this comparison and the one in historyOrder() must
    // stay alike. Where neither comes first, the engine's row precedes the history entry.
    std::sort(own.begin(), own.end(), before);
    std::merge(own.begin(), own.end(), history.begin(), history.end(), std::back_inserter(visible),
               before);
    return visible;
}

const std::vector<int>& DownloadsModel::arrangedHistory(
    const std::vector<DownloadRow>& rows) const {
    if (m_historyArrangedKept) {
        return m_historyArranged;
    }
    // Filtered from the sorted order, so a letter typed into the search
    // sorts nothing.
    m_historyArranged.clear();
    // May rebuild the sorted order first, if that was dropped as well.
    for (const int reference : historyOrder(rows)) {
        const auto j = static_cast<std::size_t>(-(reference + 1));
        if (showsHistory(j)) {
            m_historyArranged.push_back(reference);
        }
    }
    m_historyArrangedKept = true;
    return m_historyArranged;
}

const std::vector<int>& DownloadsModel::historyOrder(const std::vector<DownloadRow>& rows) const {
    if (m_historyOrderKept) {
        return m_historyOrder;
    }
    std::unordered_set<std::string_view> listed;
    listed.reserve(rows.size());
    for (const DownloadRow& row : rows) {
        listed.insert(row.gid);
    }
    m_historyOrder.clear();
    m_historyListed = 0;
    m_historyCounts = {};
    for (std::size_t j = 0; j < m_history.size(); ++j) {
        // The engine's own row stands for a download it still lists; leaving the entry out keeps
        // the download from showing twice.
        if (listed.count(m_history.gid(j)) > 0) {
            ++m_historyListed;
        } else {
            // The shift by one keeps entry 0 apart from engine row 0: it becomes -1, and entry 4
            // becomes -5.
            m_historyOrder.push_back(-static_cast<int>(j) - 1);
            // Counted before any filter, so the counts cover hidden entries too.
            m_historyCounts.add(m_history.state(j), m_history.category(j), m_categoryList);
        }
    }
    if (m_sortColumn >= 0) {
        const DownloadOrder order(orderColumn(m_sortColumn), m_sortOrder == Qt::DescendingOrder);
        std::sort(m_historyOrder.begin(), m_historyOrder.end(),
                  [&](int a, int b) { return order(keyAt(a, rows), keyAt(b, rows)); });
    }
    m_historyOrderKept = true;
    return m_historyOrder;
}

bool DownloadsModel::inCategory(std::string_view id) const {
    // The row's id is resolved, so a download of a removed category passes the filter of the
    // category it is shown under.
    return m_categoryFilter.empty() || m_categoryList.resolve(id).id == m_categoryFilter;
}

bool DownloadsModel::shows(const DownloadRow& row) const {
    // The cheap tests come first; folding a name is left for rows that pass them.
    if (!DownloadsModelRows::matches(row.state, m_filter) || !inCategory(row.category)) {
        return false;
    }
    return m_search.isEmpty() ||
           FoldedNames::folded(QString::fromStdString(row.name)).find(m_searchFolded) !=
               std::string::npos;
}

bool DownloadsModel::showsHistory(std::size_t entry) const {
    if (!DownloadsModelRows::matches(m_history.state(entry), m_filter) ||
        !inCategory(m_history.category(entry))) {
        return false;
    }
    if (m_search.isEmpty()) {
        return true;
    }
    // Prepares the folded names for the search by entry, so it has to come before contains().
    // Without a search text this point is never reached and nothing is folded.
    m_historyNames.keep(m_history);
    return m_historyNames.contains(entry, m_searchFolded);
}

}  // namespace vexel
