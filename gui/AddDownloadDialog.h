// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "core/downloads/CategoryDecision.h"
#include "core/downloads/CategoryList.h"
#include "core/downloads/DownloadOptions.h"
#include "core/downloads/LinkBatch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QCheckBox;
class QPushButton;
class QSpinBox;

namespace vexel {

class StartTimeEdit;

// The add-download dialog: links and .torrent/.metalink paths one per line,
// with the options they are added with. Lines are judged as the user types;
// the engine is asked nothing here, the request runner finds what it already
// has. What the user chose is confirmed() once Confirm (or Ctrl+Enter) ended
// the dialog; Escape and the close box leave nothing.
class AddDownloadDialog : public QDialog {
    Q_OBJECT

public:
    // Object names of the controls.
    static constexpr const char* kConfirmButton = "confirmButton";
    static constexpr const char* kCancelButton = "cancelButton";
    static constexpr const char* kLinksEdit = "linksEdit";
    static constexpr const char* kCategoryBox = "categoryBox";
    static constexpr const char* kStartLaterBox = "startLaterBox";
    static constexpr const char* kStartTimeEdit = "startTimeEdit";
    // The settings key of the save folder last confirmed.
    static constexpr const char* kFolderKey = "addDownloadFolder";

    // The lines as judged when Confirm was pressed, and their options.
    struct Confirmed {
        LinkBatch batch;
        DownloadOptions options;
        // The category id the downloads are kept under, and whether it is
        // known for good: the user picked it, or the decision was settled
        // (see CategoryDecision). Not settled, it is decided again once the
        // engine knows the file's name.
        std::string category;
        bool categorySettled = false;
    };

    // `iniPath` is the settings file the save folder is remembered in; empty
    // remembers nothing.
    explicit AddDownloadDialog(std::string iniPath = {}, QWidget* parent = nullptr);

    // What to add; nothing unless confirmed.
    const std::optional<Confirmed>& confirmed() const { return m_confirmed; }
    // The lines as they are judged now.
    const LinkBatch& batch() const { return m_batch; }
    // The options as the fields give them now; the file name only for one link.
    DownloadOptions options() const;
    // Why the options cannot be used, in the user's language; empty when they can.
    QString optionsProblem() const;

    // The categories the box offers; the shipped ones until set.
    void setCategories(CategoryList list);
    // The category the box shows now, as Confirmed would carry it.
    CategoryDecision category() const;

    // Appends lines to the edit box, as a drop or the file picker does.
    void addLines(const QStringList& lines);
    // The links go to an engine of another machine: its folders are not this
    // computer's, so the folder is the engine's own unless one of that
    // machine is typed, and there is nothing local to pick.
    void setRemoteEngine(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildOptions();
    // Judges the lines and the options again after every change.
    void refresh();
    void confirm();
    void chooseFolder();
    void chooseFiles();
    // Shows the category decided from the first link, until the user picks
    // one.
    void decideCategory();

    std::string m_iniPath;
    QPushButton* m_confirm = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QLabel* m_support = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_invalidLines = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLineEdit* m_fileName = nullptr;
    QSpinBox* m_connections = nullptr;
    QLineEdit* m_referer = nullptr;
    QLineEdit* m_userAgent = nullptr;
    QLineEdit* m_cookie = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_startLater = nullptr;
    StartTimeEdit* m_startTime = nullptr;
    CategoryList m_categories = CategoryList::builtIns();
    CategoryDecision m_decided;
    bool m_categoryPicked = false;
    QLabel* m_optionsProblem = nullptr;
    LinkBatch m_batch;
    std::optional<Confirmed> m_confirmed;
};

}  // namespace vexel
