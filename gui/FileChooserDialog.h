// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "core/downloads/FileChoice.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vexel {

// The files of one paused torrent download, for the user to pick before it
// starts: every file checked at first, Start with at least one. Non-modal and
// deletes itself once closed. User-interface thread only.
class FileChooserDialog : public QDialog {
    Q_OBJECT

public:
    // The chosen 1-based file indexes after Start; none after Cancel or the
    // close box, which drop the download.
    using Decision = std::function<void(std::vector<int> indexes)>;

    // Object names of the controls.
    static constexpr const char* kFiles = "files";
    static constexpr const char* kSelectAll = "selectAll";
    static constexpr const char* kSelectNone = "selectNone";
    static constexpr const char* kTotal = "total";
    static constexpr const char* kStart = "start";
    static constexpr const char* kCancel = "cancel";

    FileChooserDialog(FileChoice choice, Decision decision, QWidget* parent = nullptr);

    const FileChoice& choice() const { return m_choice; }
    // The checked files' 1-based indexes, in order.
    std::vector<int> chosenIndexes() const;

    void accept() override;
    void reject() override;

private:
    void setAllChecked(bool checked);
    void updateTotal();
    void decide(std::vector<int> indexes);

    FileChoice m_choice;
    Decision m_decision;
    bool m_decided = false;
    QTreeWidget* m_files = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_start = nullptr;
};

}  // namespace vexel
