// SPDX-License-Identifier: MIT
#include "gui/DownloadDetailsPane.h"
#include <algorithm>

#include <QHeaderView>
#include <QTreeWidget>

#include "base/Translator.h"
#include "gui/DownloadsModel.h"

namespace vexel {

namespace {

// Shows a snapshot of one download in two lists, files and peers. showDetails() compares the
// snapshot's gid with the last one shown and passes the answer to showFiles() and showPeers().
// Each has prepareRows() keep or rebuild its rows, then writes the cells by index, so row and
// snapshot entry share a position. The rows and m_gid carry over between calls, and clear()
// empties both.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

QTreeWidget* makeList(const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels(headers);
    // Column 0 takes the spare width instead, while the others fit their contents.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < headers.size(); ++column) {
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return list;
}

// Takes thousandths so that one decimal survives integer arithmetic: 375 gives "37.5%".
QString percentText(int perMille) {
    return QString::number(perMille / 10.0, 'f', 1) + QLatin1Char('%');
}

// The list's rows as `count` items: reused when the count matches, so the
// selection and the scroll position stay; else made anew.
void prepareRows(QTreeWidget* list, int count, bool reuse) {
    // A matching count isn't enough: with another download's rows, the old selection would carry
    // over to unrelated entries.
    if (reuse && list->topLevelItemCount() == count) {
        return;
    }
    list->clear();
    for (int i = 0; i < count; ++i) {
        // The constructor appends the item to the list, which owns it and deletes it in clear().
        new QTreeWidgetItem(list);
    }
}

// Sets a cell only when its text changed: an unchanged refresh repaints
// nothing.
void setCell(QTreeWidgetItem* item, int column, const QString& text) {
    if (item->text(column) != text) {
        item->setText(column, text);
    }
}

}  // namespace

DownloadDetailsPane::DownloadDetailsPane(QWidget* parent) : QTabWidget(parent) {
    m_files = makeList({translated("details_file"), translated("downloads_size"),
                        translated("downloads_progress"), translated("details_links")},
                       this);
    m_peers = makeList({translated("details_peer_address"), translated("details_peer_client"),
                        translated("details_peer_has"), translated("downloads_download_speed"),
                        translated("downloads_upload_speed"), translated("details_peer_seeder")},
                       this);
    for (const int column : {FileSize, FileProgress}) {
        m_files->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const int column : {PeerHas, PeerDownload, PeerUpload}) {
        m_peers->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    addTab(m_files, translated("details_files"));
    addTab(m_peers, translated("details_peers"));
}

void DownloadDetailsPane::showDetails(const DownloadDetails& details) {
    // Must be compared before m_gid is overwritten on the next line, or every download would pass
    // for the one already shown.
    const bool sameDownload = details.gid == m_gid;
    m_gid = details.gid;
    showFiles(details, sameDownload);
    showPeers(details, sameDownload);
}

void DownloadDetailsPane::clear() {
    m_gid.clear();
    m_files->clear();
    m_peers->clear();
    // The last download may have disabled this tab, and an empty pane has no download to justify
    // that.
    setTabEnabled(indexOf(m_peers), true);
}

void DownloadDetailsPane::showFiles(const DownloadDetails& details, bool sameDownload) {
    prepareRows(m_files, static_cast<int>(details.files.size()), sameDownload);
    const QColor skippedColour = palette().color(QPalette::Disabled, QPalette::Text);
    for (std::size_t i = 0; i < details.files.size(); ++i) {
        const DownloadFile& file = details.files[i];
        QTreeWidgetItem* item = m_files->topLevelItem(static_cast<int>(i));
        const QString path = QString::fromStdString(file.path);
        // A file without a path yet is shown by its first link, if it has one; the tooltip below
        // stays empty then.
        setCell(item, FileName,
                path.isEmpty() && !file.uris.empty() ? QString::fromStdString(file.uris.front())
                                                     : path);
        setCell(item, FileSize, DownloadsModel::sizeText(file.length));
        // Capped at the length so that the share can't exceed 1000 thousandths, which is 100.0%.
        const std::uint64_t done = std::min(file.completedLength, file.length);
        // The order matters: a skipped file shows that word whatever its length, and the
        // zero-length test guards the division. The division rounds down, so 1,999 of 2,000 bytes
        // gives 999 and "99.9%"; "100.0%" appears only when every byte is done.
        setCell(item, FileProgress,
                !file.selected     ? translated("details_file_skipped")
                : file.length == 0 ? QString()
                                   : percentText(static_cast<int>(done * 1000 / file.length)));
        setCell(item, FileLinks,
                file.uris.empty() ? QString() : QString::fromStdString(file.uris.front()));
        // Set on each refresh because prepareRows() may have just made the item, with default
        // alignment.
        item->setTextAlignment(FileSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(FileProgress, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(FileName, path);
        // Both cases set a brush, since a reused row keeps its old colour: a file selected after
        // being skipped must lose the grey.
        const QBrush text = file.selected ? palette().brush(QPalette::Text) : QBrush(skippedColour);
        for (int column = 0; column < FileColumnCount; ++column) {
            item->setForeground(column, text);
        }
    }
}

void DownloadDetailsPane::showPeers(const DownloadDetails& details, bool sameDownload) {
    // Follows hasPeers, not the number of peers, so a download that can have peers keeps the tab
    // usable while its list is empty.
    setTabEnabled(indexOf(m_peers), details.hasPeers);
    prepareRows(m_peers, static_cast<int>(details.peers.size()), sameDownload);
    for (std::size_t i = 0; i < details.peers.size(); ++i) {
        const DownloadPeer& peer = details.peers[i];
        QTreeWidgetItem* item = m_peers->topLevelItem(static_cast<int>(i));
        // An IPv6 address is bracketed so the port reads apart from it.
        const QString ip = QString::fromStdString(peer.ip);
        const QString host =
            ip.contains(QLatin1Char(':')) ? QLatin1Char('[') + ip + QLatin1Char(']') : ip;
        setCell(item, PeerAddress, host + QLatin1Char(':') + QString::number(peer.port));
        setCell(item, PeerClient, QString::fromStdString(peer.client));
        // Progress is optional: a peer without a value gets an empty cell, distinct from a known
        // "0.0%".
        setCell(item, PeerHas,
                peer.progressPerMille ? percentText(*peer.progressPerMille) : QString());
        setCell(item, PeerDownload,
                DownloadsModel::sizeText(peer.downloadSpeed) + QStringLiteral("/s"));
        setCell(item, PeerUpload,
                DownloadsModel::sizeText(peer.uploadSpeed) + QStringLiteral("/s"));
        setCell(item, PeerSeeder, peer.seeder ? QStringLiteral("\u2713") : QString());
        for (const int column : {PeerHas, PeerDownload, PeerUpload}) {
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setTextAlignment(PeerSeeder, Qt::AlignCenter);
    }
}

}  // namespace vexel
