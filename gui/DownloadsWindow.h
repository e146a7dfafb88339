// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "core/downloads/CategoryFolders.h"
#include "core/downloads/CategoryList.h"
#include "gui/DownloadsLayout.h"
#include "gui/DownloadsModel.h"
#include "gui/DownloadsRefresher.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QSplitter;
class QTableView;

namespace vexel {

class DownloadDetailsPane;
class DownloadsSidePanel;
class SpeedLimitDialog;
class DownloadHistory;
class RpcClient;
class SpeedGraph;
class SpeedHistory;

// Vexel's own list of the engine's downloads, for when no web front-end is
// installed, followed by the finished and failed ones of Vexel's history
// (may be null) that the engine forgot. It asks the engine and reads the
// history only while it is visible; closing it hides it.
class DownloadsWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit DownloadsWindow(RpcClient& rpc, DownloadHistory* history = nullptr,
                             QWidget* parent = nullptr);
    ~DownloadsWindow() override;

    // Shows the window, or raises it when it is already open.
    void showAndRaise();
    // Shows the window with the failed downloads selected and in view; when
    // the list is still on its way, once it arrives.
    void showFailed();

    DownloadsModel& model() { return m_model; }
    QTableView* view() { return m_view; }
    QLabel* totalsLabel() { return m_totals; }
    // Shown over the list while there is no download at all.
    QLabel* emptyNote() { return m_emptyNote; }
    QLineEdit* searchBox() { return m_search; }
    DownloadDetailsPane* detailsPane() { return m_details; }
    DownloadsSidePanel* sidePanel() { return m_side; }
    SpeedGraph* speedGraph() { return m_graph; }
    // The totals of the last ten minutes the status area draws; it must
    // outlive the window. Without one the graph stays empty.
    void setSpeedHistory(const SpeedHistory* history);
    // A sample was added to the history: redrawn only while shown.
    void speedSampled();
    void setFilter(DownloadFilter filter);
    // Shows one category's downloads (empty: all), within the filter.
    void setCategoryFilter(const std::string& id);
    // The user's categories and where their files go; the shipped ones and
    // no folders until set (a change of category then moves no file).
    void setCategories(CategoryList list, CategoryFolders folders);
    // The settings file that keeps the columns and the window's geometry:
    // read on the first show, written on every hide and when the window goes.
    void setSettingsPath(std::string iniPath);
    // The folders the user gave Vexel for downloads; files are deleted only
    // there. Set before the first removal; without it none are deleted.
    void setDownloadFolders(DownloadsRefresher::FoldersSource folders);

    void pauseSelected();
    void resumeSelected();
    // Space: pauses the selected ones when any runs or waits, else resumes.
    void togglePauseSelected();
    // Asks first, with the choice to delete the files too; the question is
    // a window-modal box named "removeDownloadsBox".
    void removeSelected();
    void removeSelected(bool deleteFiles);
    // Forgets the selected finished and failed downloads, in the engine and
    // in the history; the others selected are left alone.
    void removeSelectedFromList();
    void retrySelected();
    void moveSelected(int offset);
    void pauseAll();
    void resumeAll();
    // The finished ones, in the engine and in the history.
    void clearFinished();
    // Asks first (a window-modal box named "clearHistoryBox"), then forgets
    // every stopped download in the engine and the whole history; files stay.
    void clearHistory();
    void openSelectedFile();
    void openSelectedFolder();
    void copySelectedLinks();
    // Keeps the category for the selected downloads, settled, and moves
    // their files where that can be done (see DownloadActions).
    void changeSelectedCategory(const std::string& id);
    // Asks the engine for the first selected download's limits, then the
    // user (a window-modal SpeedLimitDialog), and sets the chosen limits
    // for every selected download that has not stopped.
    void editSpeedLimits();
    // The dialog editSpeedLimits() opened, while it is open.
    SpeedLimitDialog* speedLimitDialog() const;
    // Asks when the selected downloads that have not stopped are to start,
    // and asks for it with startAtRequested.
    void startSelectedLater();
    // The toolbar's switch of the limited speeds shows `limited`.
    void setSpeedLimited(bool limited);
    // The menu for the selection, as a right click shows it.
    std::unique_ptr<QMenu> contextMenu();

signals:
    // Links for the add-download dialog: Add in the toolbar gives none,
    // Ctrl+V the clipboard's lines.
    void addRequested(const QStringList& lines);
    // Links and files dropped on the window, to add at once.
    void linksDropped(const QStringList& lines);
    // The limited speeds switched on or off by hand.
    void speedLimitToggled(bool limited);
    // The selected downloads are to start at `when` (seconds since the
    // epoch).
    void startAtRequested(const QStringList& gids, qint64 when);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildToolBar();
    void buildList();
    void addShortcuts();
    void applyRows(DownloadsUpdate update);
    std::vector<DownloadRow> selectedRows() const;
    void requestForSelected(DownloadAction action);
    void selectFailedRows();
    void pasteLinks();
    void showFailure(DownloadAction action, const std::string& name);
    // The details pane follows the one selected download.
    void followSelection();
    void showDetails(DownloadDetails details);
    // The removal question tells which files would go and how many stay.
    void showRemovalPlan(const RemovalPlan& plan);
    void showSpeedLimits(const std::optional<SpeedLimits>& limits);
    void addCategoryMenu(QMenu& menu, const std::vector<DownloadRow>& rows);

    DownloadsModel m_model;
    DownloadsSidePanel* m_side = nullptr;
    QTableView* m_view = nullptr;
    QComboBox* m_filter = nullptr;
    QAction* m_speedLimited = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_emptyNote = nullptr;
    QSplitter* m_splitter = nullptr;
    DownloadDetailsPane* m_details = nullptr;
    SpeedGraph* m_graph = nullptr;
    // The download the details pane shows; empty for none.
    std::string m_detailsGid;
    // The list shown may be from before the window was last hidden: the
    // failed ones are selected again when the next refresh arrives.
    bool m_selectFailedOnRefresh = false;
    std::optional<DownloadsLayout> m_layout;
    bool m_layoutRestored = false;
    QPointer<QMessageBox> m_removeBox;
    CategoryFolders m_categoryFolders{{}, false, {}};
    // The downloads the limits being asked for are for.
    std::vector<DownloadRow> m_limitsRows;
    QPointer<SpeedLimitDialog> m_limitsDialog;
    // Last: its thread ends before the model and widgets it posts to go.
    std::unique_ptr<DownloadsRefresher> m_refresher;
};

}  // namespace vexel
