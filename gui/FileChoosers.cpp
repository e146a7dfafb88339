// SPDX-License-Identifier: MIT
#include "gui/FileChoosers.h"
#include <utility>

#include "gui/FileChooserDialog.h"

namespace vexel {

// Keeps at most one chooser per download, keyed by gid, and passes the user's pick on with that
// gid. The choosers' handlers use this object, so the destructor closes them first.
FileChoosers::FileChoosers(Decision decision) : m_decision(std::move(decision)) {}

FileChoosers::~FileChoosers() {
    closeAll();
}

void FileChoosers::show(const FileChoice& choice) {
    // Choosers that have deleted themselves leave null entries; dropping them first means that a
    // match below is a live window.
    std::erase_if(m_open, [](const auto& entry) { return entry.second.isNull(); });
    if (const auto open = m_open.find(choice.gid); open != m_open.end()) {
        open->second->raise();
        open->second->activateWindow();
        return;
    }
    auto* chooser =
        new FileChooserDialog(choice, [this, gid = choice.gid](std::vector<int> indexes) {
            m_decision(gid, std::move(indexes));
        });
    m_open[choice.gid] = chooser;
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
}

void FileChoosers::closeAll() {
    // Deleting a chooser that is already gone is harmless, as its QPointer is null.
    for (auto& [gid, chooser] : m_open) {
        delete chooser.data();
    }
    m_open.clear();
}

}  // namespace vexel
