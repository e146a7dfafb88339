// SPDX-License-Identifier: MIT
#include "gui/DownloadsModel.h"
#include <array>

#include "base/Translator.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

DownloadsModel::DownloadsModel(QObject* parent) : QAbstractTableModel(parent) {
    for (const char* key :
         {"downloads_name", "downloads_size", "downloads_progress", "downloads_download_speed",
          "downloads_upload_speed", "downloads_status", "downloads_error"}) {
        m_headers.push_back(translated(key));
    }
    // In the order of DownloadState.
    for (const char* key :
         {"downloads_state_active", "downloads_state_waiting", "downloads_state_paused",
          "downloads_state_complete", "downloads_state_error", "downloads_state_removed"}) {
        m_stateTexts.push_back(translated(key));
    }
    m_stateTexts.emplace_back();
}

int DownloadsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int DownloadsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadsModel::data(const QModelIndex& index, int role) const {
    const DownloadRow* row = rowAt(index.row());
    if (row == nullptr) {
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() != Name && index.column() != Error &&
        index.column() != Status) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (index.column()) {
        case Name:
            return QString::fromStdString(row->name);
        case Size:
            return sizeText(row->totalLength);
        case Progress:
            return QString::number(row->progressPerMille() / 10.0, 'f', 1) + QLatin1Char('%');
        case DownloadSpeed:
            return sizeText(row->downloadSpeed) + QStringLiteral("/s");
        case UploadSpeed:
            return sizeText(row->uploadSpeed) + QStringLiteral("/s");
        case Status:
            return stateText(row->state);
        case Error:
            return QString::fromStdString(row->errorMessage);
        default:
            return {};
    }
}

QVariant DownloadsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_headers[static_cast<std::size_t>(section)];
}

void DownloadsModel::setRows(std::vector<DownloadRow> rows) {
    std::vector<int> visible = visibleRows(rows);
    bool sameRows = visible.size() == m_visible.size();
    for (std::size_t i = 0; sameRows && i < visible.size(); ++i) {
        sameRows = rows[static_cast<std::size_t>(visible[i])].gid ==
                   m_rows[static_cast<std::size_t>(m_visible[i])].gid;
    }
    if (sameRows) {
        m_rows = std::move(rows);
        m_visible = std::move(visible);
        if (!m_visible.empty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_visible = std::move(visible);
    m_visibleByGid.clear();
    m_visibleByGid.reserve(m_visible.size());
    for (std::size_t i = 0; i < m_visible.size(); ++i) {
        m_visibleByGid.emplace(m_rows[static_cast<std::size_t>(m_visible[i])].gid,
                               static_cast<int>(i));
    }
    endResetModel();
}

void DownloadsModel::setFilter(DownloadFilter filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    std::vector<DownloadRow> rows = std::move(m_rows);
    m_rows.clear();
    m_visible.clear();
    setRows(std::move(rows));
}

const DownloadRow* DownloadsModel::rowAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_visible.size()) {
        return nullptr;
    }
    return &m_rows[static_cast<std::size_t>(m_visible[static_cast<std::size_t>(row)])];
}

int DownloadsModel::rowOf(const std::string& gid) const {
    const auto it = m_visibleByGid.find(gid);
    return it == m_visibleByGid.end() ? -1 : it->second;
}

QString DownloadsModel::sizeText(std::uint64_t bytes) {
    static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : 1;
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

std::vector<int> DownloadsModel::visibleRows(const std::vector<DownloadRow>& rows) const {
    std::vector<int> visible;
    visible.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (DownloadsModelRows::matches(rows[i], m_filter)) {
            visible.push_back(static_cast<int>(i));
        }
    }
    return visible;
}

QString DownloadsModel::stateText(DownloadState state) const {
    return m_stateTexts[static_cast<std::size_t>(state)];
}

}  // namespace vexel
