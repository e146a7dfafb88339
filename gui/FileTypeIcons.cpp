// SPDX-License-Identifier: MIT
#include "gui/FileTypeIcons.h"

#include <QApplication>
#include <QStyle>

namespace vexel {

// Picks icons for downloads from the desktop theme, judging a file by its name's extension.
// forType() looks the type up in m_byType and asks the theme only once per type, while folder and
// torrent icons are made on first use and kept. Each lookup falls back from a specific to a
// generic name, then to a standard icon of the style.
QIcon FileTypeIcons::forFileName(const QString& fileName) {
    // By name only: the file is never opened.
    return forType(m_types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension));
}

QIcon FileTypeIcons::forTorrentName(const QString& name) {
    const QMimeType type = m_types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // A name without a known extension is taken for a folder: "disc.iso" gets its type's icon,
    // "Holiday" the folder's.
    return type.isDefault() ? forFolder() : forType(type);
}

QIcon FileTypeIcons::forType(const QMimeType& type) {
    if (m_file.isNull()) {
        m_file = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    const QString typeName = type.name();
    const auto cached = m_byType.constFind(typeName);
    if (cached != m_byType.constEnd()) {
        return *cached;
    }
    const QIcon icon = themed(type.iconName(), type.genericIconName(), m_file);
    m_byType.insert(typeName, icon);
    return icon;
}

QIcon FileTypeIcons::forFolder() {
    if (m_folder.isNull()) {
        m_folder = themed(QStringLiteral("folder-download"), QStringLiteral("folder"),
                          QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    }
    return m_folder;
}

QIcon FileTypeIcons::forTorrent() {
    if (m_torrent.isNull()) {
        m_torrent = themed(QStringLiteral("application-x-bittorrent"),
                           QStringLiteral("folder-download"), forFolder());
    }
    return m_torrent;
}

QIcon FileTypeIcons::themed(const QString& name, const QString& genericName,
                            const QIcon& fallback) {
    // The inner call supplies the outer one's fallback.
    return QIcon::fromTheme(name, QIcon::fromTheme(genericName, fallback));
}

}  // namespace vexel
