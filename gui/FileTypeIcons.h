// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

namespace vexel {

// File-type icons of the desktop's icon theme for file names. The type is
// found from the name alone (the file may not exist yet, or be huge), and an
// icon is looked up once per type, so a long list costs a few theme lookups.
class FileTypeIcons {
public:
    // The icon of the file type `fileName` ends in; the style's file icon for
    // a name of no known type.
    QIcon forFileName(const QString& fileName);
    // A torrent's name: a single file's type when the name has one, else a
    // folder, as a torrent of several files is.
    QIcon forTorrentName(const QString& name);
    // The metadata of a magnet link, before the torrent has names.
    QIcon forTorrent();

private:
    QIcon forType(const QMimeType& type);
    QIcon forFolder();
    QIcon themed(const QString& name, const QString& genericName, const QIcon& fallback);

    QMimeDatabase m_types;
    QHash<QString, QIcon> m_byType;
    QIcon m_file;
    QIcon m_folder;
    QIcon m_torrent;
};

}  // namespace vexel
