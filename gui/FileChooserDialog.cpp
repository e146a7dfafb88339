// SPDX-License-Identifier: MIT
#include "gui/FileChooserDialog.h"
#include <utility>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/DialogFlags.h"
#include "gui/DownloadsModel.h"

namespace vexel {

namespace {

// Lists a download's files with check boxes and reports the user's pick once through a callback.
// Rows are added in the order of m_choice.files and not sorted, so row number, file position and
// the reported index (row plus one) stay in step. Each check change runs updateTotal(), which
// recounts the sizes and enables Start. accept() and reject() both go through decide(), where
// m_decided lets just the first result out; an empty list means the download is dropped.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

FileChooserDialog::FileChooserDialog(FileChoice choice, Decision decision, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_choice(std::move(choice)), m_decision(std::move(decision)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(translated("file_chooser_title"));

    m_files = new QTreeWidget(this);
    m_files->setObjectName(kFiles);
    m_files->setRootIsDecorated(false);
    m_files->setHeaderLabels({translated("downloads_name"), translated("downloads_size")});
    for (const FileChoice::File& file : m_choice.files) {
        auto* item = new QTreeWidgetItem(
            m_files, {QString::fromStdString(file.path), DownloadsModel::sizeText(file.length)});
        // Checked before itemChanged is connected, so filling the list triggers no recount; the
        // constructor does one at its end.
        item->setCheckState(0, Qt::Checked);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_files->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_files->header()->setStretchLastSection(false);
    const QFontMetrics metrics = fontMetrics();
    m_files->setMinimumSize(60 * metrics.averageCharWidth(), 12 * metrics.lineSpacing());

    auto* selectAll = new QPushButton(translated("file_chooser_select_all"), this);
    selectAll->setObjectName(kSelectAll);
    auto* selectNone = new QPushButton(translated("file_chooser_select_none"), this);
    selectNone->setObjectName(kSelectNone);
    m_total = new QLabel(this);
    m_total->setObjectName(kTotal);
    auto* buttons = new QDialogButtonBox(this);
    m_start = buttons->addButton(translated("file_chooser_start"), QDialogButtonBox::AcceptRole);
    m_start->setObjectName(kStart);
    QPushButton* cancel =
        buttons->addButton(translated("file_chooser_cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(kCancel);
    m_start->setDefault(true);

    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll);
    selection->addWidget(selectNone);
    selection->addStretch();
    selection->addWidget(m_total);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_files);
    layout->addLayout(selection);
    layout->addWidget(buttons);

    connect(selectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(selectNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(m_files, &QTreeWidget::itemChanged, this, [this] { updateTotal(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooserDialog::reject);
    // Keyboard users start in the list: Space toggles a file, Enter starts.
    m_files->setCurrentItem(m_files->topLevelItem(0));
    m_files->setFocus();
    updateTotal();
}

std::vector<int> FileChooserDialog::chosenIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
        if (m_files->topLevelItem(i)->checkState(0) == Qt::Checked) {
            // Rows count from 0, indexes from 1: with the first and third of three files checked
            // the result is 1, 3.
            indexes.push_back(i + 1);
        }
    }
    return indexes;
}

void FileChooserDialog::setAllChecked(bool checked) {
    for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
        // Each row that changes emits itemChanged, which brings the total and the Start button up
        // to date.
        m_files->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void FileChooserDialog::updateTotal() {
    std::uint64_t chosen = 0;
    std::uint64_t all = 0;
    const std::vector<int> indexes = chosenIndexes();
    for (const FileChoice::File& file : m_choice.files) {
        all += file.length;
    }
    for (const int index : indexes) {
        // Takes the 1 off again to reach the file. For sizes 100, 200 and 300 with indexes 1 and
        // 3, chosen is 400 and all is 600. The sums are 64-bit because torrents often pass the 4
        // GB of a 32-bit count.
        chosen += m_choice.files[static_cast<std::size_t>(index - 1)].length;
    }
    m_total->setText(translated("file_chooser_total")
                         .arg(DownloadsModel::sizeText(chosen), DownloadsModel::sizeText(all)));
    m_start->setEnabled(!indexes.empty());
}

void FileChooserDialog::accept() {
    std::vector<int> indexes = chosenIndexes();
    // An empty list would be read as a cancel, so accepting with nothing checked leaves the dialog
    // open, even when the call doesn't come from the disabled Start button.
    if (indexes.empty()) {
        return;
    }
    decide(std::move(indexes));
    QDialog::accept();
}

void FileChooserDialog::reject() {
    // Escape and the close box arrive here too, as QDialog turns both into reject().
    decide({});
    QDialog::reject();
}

void FileChooserDialog::decide(std::vector<int> indexes) {
    // Once: closing after Start must not also drop the download.
    if (std::exchange(m_decided, true)) {
        return;
    }
    // Calling an empty std::function would throw.
    if (m_decision) {
        m_decision(std::move(indexes));
    }
}

}  // namespace vexel
