// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

class QHeaderView;
class QWidget;

namespace vexel {

// The downloads window's layout as the user left it, kept in the settings
// file: the list's columns (widths, order, sort column and direction) and
// the window's geometry, each as base64 of Qt's own state. The columns'
// value starts with their count and a colon ("10:AAD/..."): Qt takes the
// state of another set of columns without a word and mixes them up.
class DownloadsLayout {
public:
    static constexpr const char* kColumnsKey = "downloadscolumns";
    static constexpr const char* kGeometryKey = "downloadsgeometry";

    explicit DownloadsLayout(std::string iniPath) : m_iniPath(std::move(iniPath)) {}

    // Puts back what was kept. Columns saved for another set of columns are
    // left at their defaults; false when the columns were not restored.
    // Wayland lets no window place itself: there only the size comes back.
    bool restore(QWidget& window, QHeaderView& header) const;
    // False when the settings file cannot be written.
    bool save(const QWidget& window, const QHeaderView& header) const;

private:
    std::string m_iniPath;
};

}  // namespace vexel
