// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/downloads/DownloadsModelRows.h"

namespace vexel {

// What the selected downloads allow: the downloads window enables its
// actions by it, and Space pauses or resumes by it.
struct DownloadSelection {
    bool canPause = false;
    bool canResume = false;
    bool canRemove = false;
    // Finished, failed or removed ones the list can forget.
    bool canRemoveFromList = false;
    // One finished download whose file is known.
    bool canOpenFile = false;
    bool canOpenFolder = false;
    bool canCopyLink = false;
    // A failed one whose link is known.
    bool canRetry = false;
    // Waiting or paused ones in the engine's queue.
    bool canMove = false;

    static DownloadSelection of(const std::vector<DownloadRow>& rows);
    // Space: pause when any selected one runs or waits, else resume.
    bool spacePauses() const { return canPause; }
};

}  // namespace vexel
