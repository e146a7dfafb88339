// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>

#include "core/downloads/FileChoice.h"

namespace vexel {

class FileChooserDialog;

// The open file choosers, one non-modal chooser per paused torrent download:
// a second offer of the same download raises the open one. User-interface
// thread only.
class FileChoosers {
public:
    // The user's pick of the download `gid`, as 1-based file indexes.
    using Decision = std::function<void(const std::string& gid, std::vector<int> indexes)>;

    explicit FileChoosers(Decision decision);
    ~FileChoosers();
    FileChoosers(const FileChoosers&) = delete;
    FileChoosers& operator=(const FileChoosers&) = delete;

    void show(const FileChoice& choice);
    // Closes them without a decision: their downloads stay paused in the
    // engine's session.
    void closeAll();

private:
    Decision m_decision;
    // Each chooser deletes itself once closed.
    std::map<std::string, QPointer<FileChooserDialog>> m_open;
};

}  // namespace vexel
