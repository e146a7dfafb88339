// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

// The downloads list's table: every row the last refresh brought, of which
// the filter's rows are shown. One model for any number of downloads, so the
// view draws only what is on screen.
class DownloadsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Size, Progress, DownloadSpeed, UploadSpeed, Status, Error, ColumnCount };

    explicit DownloadsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes a refresh's rows. When the shown downloads are the same as
    // before, only their cells change, so the selection stays.
    void setRows(std::vector<DownloadRow> rows);
    void setFilter(DownloadFilter filter);
    DownloadFilter filter() const { return m_filter; }

    // The shown row of `index`; nullptr outside the list.
    const DownloadRow* rowAt(int row) const;
    // The shown row of a gid, or -1.
    int rowOf(const std::string& gid) const;
    const std::vector<DownloadRow>& allRows() const { return m_rows; }

    // "1.5 MB" style text of a byte count.
    static QString sizeText(std::uint64_t bytes);

private:
    // The indexes of the rows the filter lets through.
    std::vector<int> visibleRows(const std::vector<DownloadRow>& rows) const;
    QString stateText(DownloadState state) const;

    std::vector<DownloadRow> m_rows;
    std::vector<int> m_visible;
    std::unordered_map<std::string, int> m_visibleByGid;
    DownloadFilter m_filter = DownloadFilter::All;
    std::vector<QString> m_headers;
    std::vector<QString> m_stateTexts;
};

}  // namespace vexel
