// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QTabWidget>

#include "core/downloads/DownloadDetails.h"

class QTreeWidget;

namespace vexel {

// The selected download's files and peers, one tab each, for a splitter
// under the downloads list. A refresh with the same files and peers only
// changes their cells, so the user's selection and scroll position stay.
// User-interface thread only.
class DownloadDetailsPane : public QTabWidget {
    Q_OBJECT

public:
    enum FileColumn { FileName, FileSize, FileProgress, FileLinks, FileColumnCount };
    enum PeerColumn {
        PeerAddress,
        PeerClient,
        PeerHas,
        PeerDownload,
        PeerUpload,
        PeerSeeder,
        PeerColumnCount
    };

    explicit DownloadDetailsPane(QWidget* parent = nullptr);

    void showDetails(const DownloadDetails& details);
    // Nothing selected: both lists empty.
    void clear();

    QTreeWidget* filesView() const { return m_files; }
    QTreeWidget* peersView() const { return m_peers; }

private:
    void showFiles(const DownloadDetails& details, bool sameDownload);
    void showPeers(const DownloadDetails& details, bool sameDownload);

    QTreeWidget* m_files = nullptr;
    QTreeWidget* m_peers = nullptr;
    std::string m_gid;
};

}  // namespace vexel
