// SPDX-License-Identifier: MIT
#include "gui/DownloadsWindow.h"
#include <string>
#include <unordered_set>

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QUrl>

#include "base/Translator.h"
#include "gui/ClipboardWatch.h"
#include "gui/ProgressBarDelegate.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

DownloadsWindow::DownloadsWindow(RpcClient& rpc, DownloadHistory* history, QWidget* parent)
    : QMainWindow(parent),
      m_view(new QTableView(this)),
      m_filter(new QComboBox(this)),
      m_totals(new QLabel(this)) {
    setWindowTitle(translated("downloads_title"));
    resize(900, 420);

    QToolBar* tools = addToolBar(translated("downloads_title"));
    tools->setMovable(false);
    tools->addAction(translated("downloads_pause"), this, &DownloadsWindow::pauseSelected);
    tools->addAction(translated("downloads_resume"), this, &DownloadsWindow::resumeSelected);
    tools->addAction(translated("downloads_remove"), this, &DownloadsWindow::removeSelected);
    tools->addAction(translated("downloads_remove_from_list"), this,
                     &DownloadsWindow::removeSelectedFromList);
    tools->addAction(translated("downloads_open_folder"), this,
                     &DownloadsWindow::openSelectedFolder);
    tools->addSeparator();
    // In the order of DownloadFilter.
    for (const char* key :
         {"downloads_filter_all", "downloads_filter_active", "downloads_filter_waiting",
          "downloads_filter_finished", "downloads_filter_failed"}) {
        m_filter->addItem(translated(key));
    }
    tools->addWidget(m_filter);
    connect(m_filter, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.setFilter(static_cast<DownloadFilter>(index)); });

    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->verticalHeader()->hide();
    // Fixed row heights and no content-sized columns keep 10 000 rows cheap.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(DownloadsModel::Name, 260);
    m_view->setColumnWidth(DownloadsModel::Downloaded, 170);
    m_view->setWordWrap(false);
    m_view->setItemDelegateForColumn(DownloadsModel::Progress,
                                     new ProgressBarDelegate(DownloadsModel::ProgressRole, m_view));
    // The engine's order until a header is clicked; a third click goes back to it.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->horizontalHeader()->setSortIndicatorClearable(true);
    m_view->setSortingEnabled(true);
    setCentralWidget(m_view);
    // The view's own copy would not say it is Vexel's, and a copied link
    // would come back as an offer to download it.
    auto* copy = new QShortcut(QKeySequence::Copy, m_view);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid()) {
            ClipboardWatch::copyText(current.data(Qt::DisplayRole).toString());
        }
    });
    statusBar()->addWidget(m_totals);

    m_refresher = std::make_unique<DownloadsRefresher>(
        rpc, history, this, [this](std::vector<DownloadRow> rows) { applyRows(std::move(rows)); });
}

DownloadsWindow::~DownloadsWindow() {
    if (m_layout && m_layoutRestored) {
        m_layout->save(*this, *m_view->horizontalHeader());
    }
}

void DownloadsWindow::setSettingsPath(std::string iniPath) {
    m_layout.emplace(std::move(iniPath));
}

void DownloadsWindow::showAndRaise() {
    show();
    raise();
    activateWindow();
}

void DownloadsWindow::showFailed() {
    const DownloadFilter filter = m_model.filter();
    if (filter != DownloadFilter::All && filter != DownloadFilter::Failed) {
        setFilter(DownloadFilter::All);
    }
    selectFailedRows();
    m_selectFailedOnRefresh = true;
    showAndRaise();
}

void DownloadsWindow::selectFailedRows() {
    QItemSelectionModel* selection = m_view->selectionModel();
    selection->clearSelection();
    QModelIndex first;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const DownloadRow* shown = m_model.rowAt(row);
        if (shown != nullptr && shown->state == DownloadState::Error) {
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

void DownloadsWindow::setFilter(DownloadFilter filter) {
    m_filter->setCurrentIndex(static_cast<int>(filter));
}

void DownloadsWindow::pauseSelected() {
    requestForSelected(DownloadAction::Pause);
}

void DownloadsWindow::resumeSelected() {
    requestForSelected(DownloadAction::Resume);
}

void DownloadsWindow::removeSelected() {
    requestForSelected(DownloadAction::Remove);
}

void DownloadsWindow::removeSelectedFromList() {
    requestForSelected(DownloadAction::RemoveFromList);
}

void DownloadsWindow::openSelectedFolder() {
    const std::vector<DownloadRow> rows = selectedRows();
    std::unordered_set<std::string> opened;
    for (const DownloadRow& row : rows) {
        if (!row.dir.empty() && opened.insert(row.dir).second) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(row.dir)));
        }
    }
}

void DownloadsWindow::showEvent(QShowEvent* event) {
    // Before the window maps, so it opens at its kept size.
    if (m_layout && !m_layoutRestored) {
        m_layoutRestored = true;
        m_layout->restore(*this, *m_view->horizontalHeader());
    }
    QMainWindow::showEvent(event);
    m_refresher->setActive(true);
}

void DownloadsWindow::hideEvent(QHideEvent* event) {
    m_refresher->setActive(false);
    if (m_layout && m_layoutRestored) {
        m_layout->save(*this, *m_view->horizontalHeader());
    }
    QMainWindow::hideEvent(event);
}

void DownloadsWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void DownloadsWindow::applyRows(std::vector<DownloadRow> rows) {
    const DownloadTotals sums = DownloadsModelRows::totals(rows);
    // A changed list resets the view; the selected downloads are found again.
    std::vector<std::string> selected;
    for (const DownloadRow& row : selectedRows()) {
        selected.push_back(row.gid);
    }
    m_model.setRows(std::move(rows));
    QItemSelectionModel* selection = m_view->selectionModel();
    if (!selected.empty() && !selection->hasSelection()) {
        for (const std::string& gid : selected) {
            const int row = m_model.rowOf(gid);
            if (row >= 0) {
                selection->select(m_model.index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
    if (m_selectFailedOnRefresh) {
        m_selectFailedOnRefresh = false;
        selectFailedRows();
    }
    m_totals->setText(translated("downloads_totals")
                          .arg(sums.count)
                          .arg(sums.active)
                          .arg(DownloadsModel::sizeText(sums.downloadSpeed) + QStringLiteral("/s"))
                          .arg(DownloadsModel::sizeText(sums.uploadSpeed) + QStringLiteral("/s")));
}

std::vector<DownloadRow> DownloadsWindow::selectedRows() const {
    std::vector<DownloadRow> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        if (const DownloadRow* row = m_model.rowAt(index.row())) {
            rows.push_back(*row);
        }
    }
    return rows;
}

void DownloadsWindow::requestForSelected(DownloadAction action) {
    for (const DownloadRow& row : selectedRows()) {
        m_refresher->request(action, row);
    }
}

}  // namespace vexel
