// SPDX-License-Identifier: MIT
#include "gui/DownloadsWindow.h"
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "core/downloads/DownloadSelection.h"
#include "gui/CategoryNames.h"
#include "gui/ClipboardWatch.h"
#include "gui/DownloadDetailsPane.h"
#include "gui/DownloadsSidePanel.h"
#include "gui/DroppedLinks.h"
#include "gui/ProgressBarDelegate.h"
#include "gui/SpeedGraph.h"
#include "gui/SpeedLimitDialog.h"
#include "gui/StartAtDialog.h"
#include "gui/ToolIcons.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The text for `count` things, the count written as the user's locale writes
// numbers.
QString counted(const char* key, std::size_t count) {
    // The raw number picks the plural form, and arg() fills just the lowest-numbered marker. A
    // text with more markers can therefore be completed by the caller with further arg() calls, as
    // applyRows() does.
    return QString::fromStdString(translatePlural(key, static_cast<long long>(count)))
        .arg(QLocale::system().toString(static_cast<qulonglong>(count)));
}

// An entry's place in kFilters is also its index in the filter box. The box's handler and
// setFilter() both convert through that, so the box must be filled from this table in order.
struct FilterEntry {
    const char* key;
    DownloadFilter filter;
};

// The filter box's entries, in the order a user reads them.
constexpr std::array<FilterEntry, 6> kFilters = {{
    {"downloads_filter_all", DownloadFilter::All},
    {"downloads_filter_active", DownloadFilter::Active},
    {"downloads_filter_waiting", DownloadFilter::Waiting},
    {"downloads_filter_paused", DownloadFilter::Paused},
    {"downloads_filter_finished", DownloadFilter::Finished},
    {"downloads_filter_failed", DownloadFilter::Failed},
}};

// A window-modal question, not waited on: the list goes on refreshing behind
// it. It deletes itself once answered.
QMessageBox* question(QWidget* window, const char* name, const QString& text) {
    // The caller adds what it needs, connects to finished and then calls open(), which returns at
    // once. Code after open() must not expect an answer.
    auto* box = new QMessageBox(QMessageBox::Question, translated("downloads_title"), text,
                                QMessageBox::Yes | QMessageBox::Cancel, window);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

QAction* addTool(QToolBar* tools, const QIcon& icon, const char* key) {
    return tools->addAction(icon, translated(key));
}

// With Qt::WidgetShortcut the keys work only while `widget` itself has the focus, with
// Qt::WindowShortcut anywhere in its window. The shortcut is a child of `widget` and goes with it.
void addShortcut(QWidget* widget, const QKeySequence& keys, Qt::ShortcutContext context,
                 const std::function<void()>& action) {
    auto* shortcut = new QShortcut(keys, widget);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, widget, action);
}

}  // namespace

DownloadsWindow::DownloadsWindow(RpcClient& rpc, DownloadHistory* history, QWidget* parent)
    : QMainWindow(parent),
      m_side(new DownloadsSidePanel(this)),
      m_view(new QTableView(this)),
      m_filter(new QComboBox(this)),
      m_search(new QLineEdit(this)),
      m_totals(new QLabel(this)),
      m_splitter(new QSplitter(Qt::Vertical, this)),
      m_details(new DownloadDetailsPane(this)),
      m_graph(new SpeedGraph(this)) {
    setWindowTitle(translated("downloads_title"));
    setAcceptDrops(true);
    // Every column in view on a usual screen, until the user's own size is
    // restored at the first show.
    const QSize wanted(1180, 560);
    // Each side is limited on its own: where 1280 x 720 is available, 90% is 1152 x 648, so the
    // window becomes 1152 x 560. buildList() divides this width, so the size is set before it.
    resize(screen() != nullptr ? wanted.boundedTo(screen()->availableSize() * 0.9) : wanted);
    buildToolBar();
    buildList();
    addShortcuts();
    statusBar()->addWidget(m_totals);
    // Its own height: the status bar would squeeze the labels.
    m_graph->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    statusBar()->addPermanentWidget(m_graph);

    // The handlers run on this window's thread, so they may touch the widgets directly. The
    // refresher starts inactive and showEvent() sets it going, by which time every handler below
    // is in place.
    m_refresher = std::make_unique<DownloadsRefresher>(
        rpc, history, this, [this](DownloadsUpdate update) { applyRows(std::move(update)); });
    m_refresher->setFailureHandler(
        [this](DownloadAction action, const std::string& name) { showFailure(action, name); });
    m_refresher->setDetailsHandler(
        [this](DownloadDetails details) { showDetails(std::move(details)); });
    m_refresher->setPlanHandler([this](const RemovalPlan& plan) { showRemovalPlan(plan); });
    m_refresher->setLimitsHandler(
        [this](const std::optional<SpeedLimits>& limits) { showSpeedLimits(limits); });
    // The selection model exists only since buildList() gave the view its model, and
    // followSelection() uses the refresher, so this connection has to come after both.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DownloadsWindow::followSelection);
}

void DownloadsWindow::buildToolBar() {
    QToolBar* tools = addToolBar(translated("downloads_title"));
    tools->setObjectName(QStringLiteral("downloadsToolBar"));
    tools->setMovable(false);
    // Icons with their text beside or under them, or icons alone with the
    // text as a tip, as the desktop's style prefers: a narrow window then
    // keeps the search box in view.
    tools->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    // The empty list means that no links come with the request; pasteLinks() sends the same signal
    // with the clipboard's lines.
    connect(addTool(tools, toolIcon("list-add"), "downloads_add"), &QAction::triggered, this,
            [this] { emit addRequested({}); });
    tools->addSeparator();
    connect(addTool(tools, toolIcon("media-playback-pause"), "downloads_pause"),
            &QAction::triggered, this, &DownloadsWindow::pauseSelected);
    connect(addTool(tools, toolIcon("media-playback-start"), "downloads_resume"),
            &QAction::triggered, this, &DownloadsWindow::resumeSelected);
    // The overload without arguments asks the user first. It must be named explicitly: the other
    // one takes a bool, and the action's checked flag would arrive there as `deleteFiles` and
    // remove without a question.
    connect(addTool(tools, toolIcon("edit-delete"), "downloads_remove"), &QAction::triggered, this,
            qOverload<>(&DownloadsWindow::removeSelected));
    tools->addSeparator();
    connect(addTool(tools, toolIconForAll("media-playback-pause"), "downloads_pause_all"),
            &QAction::triggered, this, &DownloadsWindow::pauseAll);
    connect(addTool(tools, toolIconForAll("media-playback-start"), "downloads_resume_all"),
            &QAction::triggered, this, &DownloadsWindow::resumeAll);
    QAction* clear = addTool(tools, toolIcon("edit-clear"), "downloads_clear_finished");
    connect(clear, &QAction::triggered, this, &DownloadsWindow::clearFinished);
    // The button is split: its main part clears the finished downloads, its arrow opens a menu for
    // clearing the whole history. The menu is the button's child and is deleted with it.
    if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(clear))) {
        auto* more = new QMenu(button);
        connect(more->addAction(translated("downloads_clear_history")), &QAction::triggered, this,
                &DownloadsWindow::clearHistory);
        button->setMenu(more);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    m_speedLimited = addTool(tools, toolIcon("speedometer"), "menu_speed_limited");
    m_speedLimited->setObjectName(QStringLiteral("speedLimitedAction"));
    m_speedLimited->setCheckable(true);
    // Connected to triggered, which setChecked() does not emit. setSpeedLimited() can thus show a
    // state set elsewhere without sending speedLimitToggled back.
    connect(m_speedLimited, &QAction::triggered, this, &DownloadsWindow::speedLimitToggled);
    tools->addSeparator();
    // The entries go in before the signal is connected, as the box selects its first entry by
    // itself and that would count as a choice.
    for (const FilterEntry& entry : kFilters) {
        m_filter->addItem(translated(entry.key));
    }
    tools->addWidget(m_filter);
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current entry, and the table must not be read with
        // it.
        if (index >= 0 && static_cast<std::size_t>(index) < kFilters.size()) {
            const DownloadFilter filter = kFilters[static_cast<std::size_t>(index)].filter;
            // A status chosen in the side panel comes here too, by way of setFilter() and the box,
            // so model, box and panel agree. showStatus() tells nobody, which stops the loop.
            m_model.setFilter(filter);
            m_side->showStatus(filter);
        }
    });
    m_filter->setAccessibleName(translated("downloads_filter_name"));
    m_search->setPlaceholderText(translated("downloads_search"));
    m_search->setAccessibleName(translated("downloads_search"));
    m_search->setClearButtonEnabled(true);
    m_search->setObjectName(QStringLiteral("downloadsSearch"));
    tools->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model.setSearchText(text); });
}

void DownloadsWindow::buildList() {
    // The model comes first: the column widths below need its columns, and the view makes its
    // selection model for it.
    m_view->setModel(&m_model);
    m_view->setAccessibleName(translated("downloads_title"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->verticalHeader()->hide();
    // Fixed row heights and no content-sized columns keep 10 000 rows cheap.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(DownloadsModel::Name, 260);
    m_view->setColumnWidth(DownloadsModel::Downloaded, 170);
    m_view->setWordWrap(false);
    // A view does not own its delegates, so the delegate is made the view's child to be deleted
    // with it.
    m_view->setItemDelegateForColumn(DownloadsModel::Progress,
                                     new ProgressBarDelegate(DownloadsModel::ProgressRole, m_view));
    // The engine's order until a header is clicked; a third click goes back to it.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->horizontalHeader()->setSortIndicatorClearable(true);
    // Turning sorting on sorts at once by the header's indicator, so the indicator is cleared
    // above first. Otherwise the list would start out sorted by a column instead of in the
    // engine's order.
    m_view->setSortingEnabled(true);
    // Over the empty list, what to do first; it lets clicks and drops through.
    m_emptyNote = new QLabel(translated("downloads_empty"), m_view->viewport());
    m_emptyNote->setObjectName(QStringLiteral("downloadsEmptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setWordWrap(true);
    m_emptyNote->setForegroundRole(QPalette::PlaceholderText);
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until applyRows() knows the total. An empty list before the first answer does not yet
    // mean that there are no downloads.
    m_emptyNote->hide();
    auto* over = new QVBoxLayout(m_view->viewport());
    over->addWidget(m_emptyNote);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_details);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(true);
    // The filters on the left, the list and its details beside them.
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->setObjectName(QStringLiteral("downloadsSides"));
    sides->addWidget(m_side);
    sides->addWidget(m_splitter);
    sides->setStretchFactor(0, 0);
    sides->setStretchFactor(1, 1);
    // The user may fold the filters away, but not the list.
    sides->setCollapsible(1, false);
    // The panel gets the width it asks for and the rest goes to the list: in a window 1180 wide, a
    // hint of 200 gives 200 and 980. With the stretch factors 0 and 1, later resizing goes to the
    // list.
    sides->setSizes({m_side->sizeHint().width(), width() - m_side->sizeHint().width()});
    setCentralWidget(sides);
    // A status goes through the filter box, which then sets the model. Categories have no such
    // box, so they go to the model directly.
    connect(m_side, &DownloadsSidePanel::statusChosen, this, &DownloadsWindow::setFilter);
    connect(m_side, &DownloadsSidePanel::categoryChosen, this,
            [this](const std::string& id) { m_model.setCategoryFilter(id); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        std::unique_ptr<QMenu> menu = contextMenu();
        // The view reports the point in its viewport's coordinates, not its own, so the viewport
        // has to map it. exec() returns when the menu closes, and `menu` keeps it alive until
        // then.
        menu->exec(m_view->viewport()->mapToGlobal(at));
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, &DownloadsWindow::openSelectedFile);
}

void DownloadsWindow::addShortcuts() {
    // The view's own copy would not say it is Vexel's, and a copied link
    // would come back as an offer to download it.
    addShortcut(m_view, QKeySequence::Copy, Qt::WidgetShortcut, [this] {
        // Copies the text of the one cell the cursor is on, not the selected rows;
        // copySelectedLinks() handles those.
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid()) {
            ClipboardWatch::copyText(current.data(Qt::DisplayRole).toString());
        }
    });
    // On the list only: in the search box these keys type.
    addShortcut(m_view, QKeySequence::Delete, Qt::WidgetShortcut, [this] { removeSelected(); });
    addShortcut(m_view, QKeySequence(Qt::Key_Space), Qt::WidgetShortcut,
                [this] { togglePauseSelected(); });
    addShortcut(m_view, QKeySequence(Qt::Key_Return), Qt::WidgetShortcut,
                [this] { openSelectedFile(); });
    addShortcut(m_view, QKeySequence(Qt::Key_Enter), Qt::WidgetShortcut,
                [this] { openSelectedFile(); });
    // The search box pastes on its own: a line edit takes the standard keys
    // before a window's shortcut.
    addShortcut(this, QKeySequence::Paste, Qt::WindowShortcut, [this] { pasteLinks(); });
    addShortcut(this, QKeySequence::Find, Qt::WindowShortcut, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, typing replaces the last search.
        m_search->selectAll();
    });
}

DownloadsWindow::~DownloadsWindow() {
    // A window destroyed while visible does not reach this class's hideEvent(), as this part is
    // gone by the time ~QWidget runs, so the layout is saved here. One that was never restored is
    // not saved, or the default sizes would overwrite the kept ones.
    if (m_layout && m_layoutRestored) {
        m_layout->save(*this, *m_view->horizontalHeader());
    }
}

void DownloadsWindow::setSettingsPath(std::string iniPath) {
    // Takes effect at the next show, so call it before the first one to open at the kept size.
    // Until it is called, no layout is restored or saved.
    m_layout.emplace(std::move(iniPath));
}

void DownloadsWindow::showAndRaise() {
    show();
    raise();
    activateWindow();
}

// A filter such as Paused would hide the failed rows, so it is changed before they are selected.
// They are selected now from the rows at hand and again after the next refresh, since a hidden
// window does not refresh and its rows may be old.
void DownloadsWindow::showFailed() {
    const DownloadFilter filter = m_model.filter();
    if (filter != DownloadFilter::All && filter != DownloadFilter::Failed) {
        setFilter(DownloadFilter::All);
    }
    selectFailedRows();
    m_selectFailedOnRefresh = true;
    showAndRaise();
}

// Replaces the selection with the failed rows the view lists now. If rows 2 and 7 failed, both are
// selected and the view scrolls to row 2; if none did, the selection is left empty.
void DownloadsWindow::selectFailedRows() {
    QItemSelectionModel* selection = m_view->selectionModel();
    selection->clearSelection();
    QModelIndex first;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (m_model.stateAt(row) == DownloadState::Error) {
            const QModelIndex index = m_model.index(row, 0);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (!first.isValid()) {
                first = index;
            }
        }
    }
    if (first.isValid()) {
        m_view->scrollTo(first);
    }
}

// Only moves the filter box; its currentIndexChanged handler updates the model and the side panel.
// Paused, for example, is entry 3. If the box is there already, no signal comes and nothing
// changes.
void DownloadsWindow::setFilter(DownloadFilter filter) {
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        if (kFilters[i].filter == filter) {
            m_filter->setCurrentIndex(static_cast<int>(i));
        }
    }
}

void DownloadsWindow::setCategoryFilter(const std::string& id) {
    m_model.setCategoryFilter(id);
    // Reads the filter back from the model, so the panel shows what the model holds and not what
    // was asked for.
    m_side->showCategory(m_model.categoryFilter());
}

void DownloadsWindow::setCategories(CategoryList list, CategoryFolders folders) {
    m_categoryFolders = std::move(folders);
    // The panel reads the list before the next line moves it into the model. The counts come last,
    // because they are the model's counts under the new categories.
    m_side->setCategories(list);
    m_model.setCategories(std::move(list));
    m_side->setCounts(m_model.counts());
}

void DownloadsWindow::changeSelectedCategory(const std::string& id) {
    const CategoryList& list = m_model.categories();
    // An id that is no longer in the list, say because the categories changed while the menu was
    // open, changes nothing.
    if (list.find(id) == nullptr) {
        return;
    }
    DownloadChange change;
    change.category = id;
    // The folder belongs to the category and not to the row, so one change serves every selected
    // download.
    change.folder = m_categoryFolders.folderOf(list.resolve(id));
    for (const DownloadRow& row : selectedRows()) {
        m_refresher->request(DownloadAction::ChangeCategory, row, change);
    }
}

// The first half of two: it remembers the running downloads and asks for the limits of the first.
// showSpeedLimits() opens the dialog when the answer comes. With several selected, the dialog
// starts from the first one's limits and applies the result to all.
void DownloadsWindow::editSpeedLimits() {
    m_limitsRows.clear();
    for (DownloadRow& row : selectedRows()) {
        if (!isStopped(row.state)) {
            m_limitsRows.push_back(std::move(row));
        }
    }
    if (!m_limitsRows.empty()) {
        m_refresher->requestSpeedLimits(m_limitsRows.front().gid);
    }
}

SpeedLimitDialog* DownloadsWindow::speedLimitDialog() const {
    return m_limitsDialog;
}

void DownloadsWindow::showSpeedLimits(const std::optional<SpeedLimits>& limits) {
    // The engine no longer knows the download, or a dialog is open already.
    if (!limits || m_limitsRows.empty() || !m_limitsDialog.isNull()) {
        return;
    }
    auto* dialog = new SpeedLimitDialog(*limits, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    m_limitsDialog = dialog;
    // The rows are copied into the handler. A later editSpeedLimits() refills m_limitsRows, and
    // the dialog must still apply to the downloads it was opened for.
    connect(dialog, &QDialog::accepted, this, [this, dialog, rows = m_limitsRows] {
        DownloadChange change;
        change.limits = dialog->limits();
        for (const DownloadRow& row : rows) {
            m_refresher->request(DownloadAction::LimitSpeed, row, change);
        }
    });
    dialog->open();
}

void DownloadsWindow::pauseSelected() {
    requestForSelected(DownloadAction::Pause);
}

void DownloadsWindow::resumeSelected() {
    requestForSelected(DownloadAction::Resume);
}

void DownloadsWindow::togglePauseSelected() {
    const DownloadSelection selection = DownloadSelection::of(selectedRows());
    // One key does both: pausing is tried first, then resuming. If the selection allows neither,
    // the key does nothing.
    if (selection.spacePauses()) {
        pauseSelected();
    } else if (selection.canResume) {
        resumeSelected();
    }
}

void DownloadsWindow::removeSelected() {
    // The rows are taken once and kept by the handler below. The list refreshes behind the
    // question and the selection may change, but the answer applies to the downloads that were
    // counted in it.
    const std::vector<DownloadRow> rows = selectedRows();
    if (rows.empty()) {
        return;
    }
    QMessageBox* box =
        question(this, "removeDownloadsBox", counted("downloads_remove_question", rows.size()));
    box->setCheckBox(new QCheckBox(translated("downloads_remove_files"), box));
    // Remembered so that showRemovalPlan() can add the files when the plan arrives. The box opens
    // without waiting for it.
    m_removeBox = box;
    m_refresher->requestRemovalPlan(rows);
    connect(box, &QMessageBox::finished, this, [this, box, rows](int result) {
        // Cancel, Escape and closing the box all end here without a request.
        if (result != QMessageBox::Yes) {
            return;
        }
        // The check box is read only now, at the answer. It starts unticked, so a plain Yes
        // requests Remove and not RemoveWithFiles.
        const DownloadAction action =
            box->checkBox()->isChecked() ? DownloadAction::RemoveWithFiles : DownloadAction::Remove;
        for (const DownloadRow& row : rows) {
            m_refresher->request(action, row);
        }
    });
    box->open();
}

void DownloadsWindow::setDownloadFolders(DownloadsRefresher::FoldersSource folders) {
    m_refresher->setDownloadFolders(std::move(folders));
}

void DownloadsWindow::showRemovalPlan(const RemovalPlan& plan) {
    // The question was answered before the plan was ready, so there is no box left to fill in.
    if (m_removeBox.isNull()) {
        return;
    }
    if (plan.doomed.empty() && plan.kept.empty()) {
        m_removeBox->setInformativeText(translated("downloads_remove_no_files"));
        return;
    }
    m_removeBox->setInformativeText(
        translated("downloads_remove_files_count").arg(plan.doomed.size()).arg(plan.kept.size()));
    // One path to a line, under a heading for each list that is not empty. Two files to delete and
    // one to keep give 2 and 1 in the text above and five lines here: heading, two paths, heading,
    // one path.
    QStringList details;
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"downloads_remove_files_going", &plan.doomed},
        {"downloads_remove_files_staying", &plan.kept}};
    for (const auto& [key, paths] : lists) {
        if (paths->empty()) {
            continue;
        }
        details << translated(key);
        for (const std::string& path : *paths) {
            details << QString::fromStdString(path);
        }
    }
    m_removeBox->setDetailedText(details.join(QLatin1Char('\n')));
}

// Acts at once, with no question; removeSelected() without an argument is the one that asks.
void DownloadsWindow::removeSelected(bool deleteFiles) {
    requestForSelected(deleteFiles ? DownloadAction::RemoveWithFiles : DownloadAction::Remove);
}

void DownloadsWindow::removeSelectedFromList() {
    requestForSelected(DownloadAction::RemoveFromList);
}

void DownloadsWindow::retrySelected() {
    for (const DownloadRow& row : selectedRows()) {
        // A mixed selection is allowed: the rows that did not fail are passed over.
        if (row.state == DownloadState::Error) {
            m_refresher->request(DownloadAction::Retry, row);
        }
    }
}

// Only the sign counts: -1 and -5 both request a single MoveUp, and 0 counts as down.
void DownloadsWindow::moveSelected(int offset) {
    requestForSelected(offset < 0 ? DownloadAction::MoveUp : DownloadAction::MoveDown);
}

void DownloadsWindow::pauseAll() {
    m_refresher->request(DownloadAction::PauseAll);
}

void DownloadsWindow::resumeAll() {
    m_refresher->request(DownloadAction::ResumeAll);
}

// Finished downloads come from two places: those the engine still lists are removed one by one,
// those in the history by a single action.
void DownloadsWindow::clearFinished() {
    for (const DownloadRow& row : m_model.allRows()) {
        if (row.state == DownloadState::Complete) {
            m_refresher->request(DownloadAction::RemoveFromList, row);
        }
    }
    // The history's in one go: a year of entries is one statement.
    if (!m_model.history().empty()) {
        m_refresher->request(DownloadAction::ClearFinished);
    }
}

void DownloadsWindow::clearHistory() {
    // Counts each download once, though it may be both in the engine's list and in the history:
    // stopped a and b with history b and c make 3. The set holds views and not copies, so it must
    // not outlive this call.
    std::unordered_set<std::string_view> stopped;
    for (const DownloadRow& row : m_model.allRows()) {
        if (isStopped(row.state)) {
            stopped.insert(row.gid);
        }
    }
    const HistoryEntries& history = m_model.history();
    for (std::size_t i = 0; i < history.size(); ++i) {
        stopped.insert(history.gid(i));
    }
    // With nothing to clear there is no question, which is why the menu entry can stay enabled.
    if (stopped.empty()) {
        return;
    }
    QMessageBox* box = question(this, "clearHistoryBox",
                                counted("downloads_clear_history_question", stopped.size()));
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Yes) {
            // The request names no rows. The number in the question is the count when it was
            // asked, not a limit on what gets cleared.
            m_refresher->request(DownloadAction::ClearHistory);
        }
    });
    box->open();
}

void DownloadsWindow::openSelectedFile() {
    const std::vector<DownloadRow> rows = selectedRows();
    // canOpenFile has to be false for an empty selection, since rows[0] is read right after.
    if (!DownloadSelection::of(rows).canOpenFile) {
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(rows[0].filePath)));
}

void DownloadsWindow::openSelectedFolder() {
    const std::vector<DownloadRow> rows = selectedRows();
    std::unordered_set<std::string> opened;
    for (const DownloadRow& row : rows) {
        // insert() reports whether the folder is new, so three downloads in two folders open two
        // windows. Rows without a folder are skipped.
        if (!row.dir.empty() && opened.insert(row.dir).second) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(row.dir)));
        }
    }
}

void DownloadsWindow::copySelectedLinks() {
    QStringList links;
    for (const DownloadRow& row : selectedRows()) {
        if (!row.link.empty()) {
            links << QString::fromStdString(row.link);
        }
    }
    // When no selected row has a link, the clipboard keeps what it holds.
    if (!links.isEmpty()) {
        ClipboardWatch::copyText(links.join(QLatin1Char('\n')));
    }
}

void DownloadsWindow::addCategoryMenu(QMenu& menu, const std::vector<DownloadRow>& rows) {
    QMenu* categories = menu.addMenu(translated("downloads_change_category"));
    categories->setObjectName(QStringLiteral("downloadsCategoryMenu"));
    categories->setEnabled(!rows.empty());
    const CategoryList& list = m_model.categories();
    for (const Category& category : list.categories()) {
        QAction* action = categories->addAction(CategoryNames::of(category));
        // Checked when every selected download is in it already.
        action->setCheckable(true);
        // all_of is true for an empty range, so without the first test every category would be
        // ticked when nothing is selected. A row's category is resolved before comparing, so the
        // tick follows the category it is treated as.
        action->setChecked(!rows.empty() &&
                           std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
                               return list.resolve(row.category).id == category.id;
                           }));
        // The id is copied because `category` is a reference into the model's list, which may be
        // replaced while the menu is open.
        connect(action, &QAction::triggered, this,
                [this, id = category.id] { changeSelectedCategory(id); });
    }
}

// Built anew each time, enabled by the selection of that moment. The entries read the selection
// again when they are chosen, as the list goes on refreshing under the open menu.
std::unique_ptr<QMenu> DownloadsWindow::contextMenu() {
    const std::vector<DownloadRow> rows = selectedRows();
    const DownloadSelection can = DownloadSelection::of(rows);
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("downloadsMenu"));
    const auto add = [&menu](const char* key, bool enabled, auto slot) {
        QAction* action = menu->addAction(translated(key));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, slot);
        return action;
    };
    add("downloads_open_file", can.canOpenFile, [this] { openSelectedFile(); });
    add("downloads_open_folder", can.canOpenFolder, [this] { openSelectedFolder(); });
    add("downloads_copy_link", can.canCopyLink, [this] { copySelectedLinks(); });
    menu->addSeparator();
    add("downloads_pause", can.canPause, [this] { pauseSelected(); });
    add("downloads_resume", can.canResume, [this] { resumeSelected(); });
    add("downloads_retry", can.canRetry, [this] { retrySelected(); });
    add("downloads_move_up", can.canMove, [this] { moveSelected(-1); });
    add("downloads_move_down", can.canMove, [this] { moveSelected(1); });
    menu->addSeparator();
    addCategoryMenu(*menu, rows);
    // One running download is enough to enable the next two entries; their handlers leave out the
    // stopped ones themselves.
    const bool running = std::any_of(rows.begin(), rows.end(),
                                     [](const DownloadRow& row) { return !isStopped(row.state); });
    add("downloads_speed_limit", running, [this] { editSpeedLimits(); });
    add("start_at_menu", running, [this] { startSelectedLater(); });
    menu->addSeparator();
    add("downloads_remove", can.canRemove, [this] { removeSelected(); });
    add("downloads_remove_from_list", can.canRemoveFromList, [this] { removeSelectedFromList(); });
    menu->addSeparator();
    add("downloads_clear_history", true, [this] { clearHistory(); });
    return menu;
}

void DownloadsWindow::setSpeedLimited(bool limited) {
    m_speedLimited->setChecked(limited);
}

void DownloadsWindow::startSelectedLater() {
    QStringList gids;
    for (const DownloadRow& row : selectedRows()) {
        // Rows from the history are left out because the engine no longer knows them. The gids are
        // collected before the dialog opens, so a refresh meanwhile does not change which
        // downloads are meant.
        if (!isStopped(row.state) && !row.fromHistory) {
            gids << QString::fromStdString(row.gid);
        }
    }
    if (gids.isEmpty()) {
        return;
    }
    if (const auto when = StartAtDialog::ask(this)) {
        emit startAtRequested(gids, static_cast<qint64>(*when));
    }
}

void DownloadsWindow::pasteLinks() {
    const QString text = QApplication::clipboard()->text();
    // One link to a line, with empty lines dropped. An empty clipboard sends an empty list, the
    // same as the Add button.
    emit addRequested(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void DownloadsWindow::showFailure(DownloadAction action, const std::string& name) {
    const char* key =
        action == DownloadAction::Retry ? "downloads_retry_failed" : "downloads_action_failed";
    // The message goes away by itself after 10 seconds, and a later one replaces it sooner.
    statusBar()->showMessage(translated(key).arg(QString::fromStdString(name)), 10000);
}

void DownloadsWindow::setSpeedHistory(const SpeedHistory* history) {
    m_graph->setHistory(history);
}

void DownloadsWindow::speedSampled() {
    if (isVisible()) {
        m_graph->update();
    }
}

// The details pane follows the selection only while exactly one download is selected. Going from
// one row to two makes the gid empty, which stops the requests for details and clears the pane.
void DownloadsWindow::followSelection() {
    const std::vector<DownloadRow> rows = selectedRows();
    // The engine no longer knows a download shown from the history.
    const bool one = rows.size() == 1 && !rows[0].fromHistory;
    const std::string gid = one ? rows[0].gid : std::string();
    // The selection can change while the download stays the same; asking again would fetch the
    // same details anew.
    if (gid == m_detailsGid) {
        return;
    }
    // showDetails() compares each answer with this, so an answer still on its way for the previous
    // download is dropped.
    m_detailsGid = gid;
    m_refresher->setDetailsGid(gid);
    if (gid.empty()) {
        m_details->clear();
    }
}

void DownloadsWindow::showDetails(DownloadDetails details) {
    // An answer for a download no longer selected is late: dropped.
    if (details.gid == m_detailsGid) {
        m_details->showDetails(details);
    }
}

void DownloadsWindow::showEvent(QShowEvent* event) {
    // Before the window maps, so it opens at its kept size.
    if (m_layout && !m_layoutRestored) {
        // Restored at the first show only; later shows keep the sizes the user has set since.
        m_layoutRestored = true;
        m_layout->restore(*this, *m_view->horizontalHeader());
    }
    QMainWindow::showEvent(event);
    m_refresher->setActive(true);
}

void DownloadsWindow::hideEvent(QHideEvent* event) {
    m_refresher->setActive(false);
    // The same condition as in the destructor: a layout that was never restored must not replace
    // the kept one.
    if (m_layout && m_layoutRestored) {
        m_layout->save(*this, *m_view->horizontalHeader());
    }
    QMainWindow::hideEvent(event);
}

void DownloadsWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides the window: the object, its model and its refresher live on, and
    // hideEvent() stops the refreshing and saves the layout.
    event->ignore();
    hide();
}

void DownloadsWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the drag was accepted on entering, so a drag without links is
    // turned down here.
    if (carriesLinks(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

void DownloadsWindow::dropEvent(QDropEvent* event) {
    const QStringList lines = droppedLinks(*event->mimeData());
    if (lines.isEmpty()) {
        return;
    }
    emit linksDropped(lines);
    event->acceptProposedAction();
}

void DownloadsWindow::applyRows(DownloadsUpdate update) {
    // The model keeps the selection on the downloads it belongs to.
    m_model.setRows(std::move(update.rows), std::move(update.history), update.historyReset);
    // The totals, the counts and the failed rows are all read from the model, so setRows() has to
    // come first.
    const DownloadTotals sums = m_model.totals();
    m_emptyNote->setVisible(sums.count == 0);
    m_side->setCounts(m_model.counts());
    if (m_selectFailedOnRefresh) {
        // Cleared so that it works once. Otherwise each later refresh would take away the
        // selection the user has made since.
        m_selectFailedOnRefresh = false;
        selectFailedRows();
    }
    m_totals->setText(counted("downloads_totals", sums.count)
                          .arg(QLocale::system().toString(static_cast<qulonglong>(sums.active)))
                          .arg(DownloadsModel::sizeText(sums.downloadSpeed) + QStringLiteral("/s"))
                          .arg(DownloadsModel::sizeText(sums.uploadSpeed) + QStringLiteral("/s")));
}

// Returns copies, which stay valid when a refresh replaces the model's rows. The selection gives
// one index per row and not per cell, and an index the model has no row for is skipped.
std::vector<DownloadRow> DownloadsWindow::selectedRows() const {
    std::vector<DownloadRow> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        if (std::optional<DownloadRow> row = m_model.rowAt(index.row())) {
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

// Queues one request per selected row and returns without waiting; an empty selection queues none.
// The rows' states are not checked here, and an action the engine refuses comes back through
// showFailure().
void DownloadsWindow::requestForSelected(DownloadAction action) {
    for (const DownloadRow& row : selectedRows()) {
        m_refresher->request(action, row);
    }
}

}  // namespace vexel
