// SPDX-License-Identifier: MIT
#include "gui/DownloadsLayout.h"
#include <string>

#include <QByteArray>
#include <QHeaderView>
#include <QWidget>

#include "base/SettingsFile.h"

namespace vexel {

namespace {

// Keeps a window's geometry and a header's column state as base64 text in the settings file.
// save() writes both, and restore() applies each one it finds; its result speaks for the columns
// alone.
QByteArray fromBase64(const std::string& text) {
    return QByteArray::fromBase64(QByteArray::fromStdString(text));
}

}  // namespace

bool DownloadsLayout::restore(QWidget& window, QHeaderView& header) const {
    const SettingsFile settings(m_iniPath);
    const QByteArray geometry = fromBase64(settings.readText(kGeometryKey, ""));
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
    const std::string columns = settings.readText(kColumnsKey, "");
    // The saved text starts with the column count, as in "6:". If the header now has 7 columns, or
    // nothing was saved, the prefix doesn't match and the header is left as it is.
    const std::string prefix = std::to_string(header.count()) + ":";
    if (!columns.starts_with(prefix)) {
        return false;
    }
    const QByteArray state = fromBase64(columns.substr(prefix.size()));
    return !state.isEmpty() && header.restoreState(state);
}

bool DownloadsLayout::save(const QWidget& window, const QHeaderView& header) const {
    const SettingsFile settings(m_iniPath);
    const std::string columns =
        std::to_string(header.count()) + ":" + header.saveState().toBase64().toStdString();
    return settings.writeText(kGeometryKey, window.saveGeometry().toBase64().toStdString()) &&
           settings.writeText(kColumnsKey, columns);
}

}  // namespace vexel
