// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadSelection.h"

namespace vexel {

// Except for canOpenFile, a flag means that at least one row allows the action, not that all do.
// No rows leave every flag false.
DownloadSelection DownloadSelection::of(const std::vector<DownloadRow>& rows) {
    DownloadSelection selection;
    for (const DownloadRow& row : rows) {
        // Rows from the history are no longer in the engine, so they cannot be paused, resumed or
        // moved.
        const bool inEngine = !row.fromHistory;
        selection.canPause |=
            inEngine && (row.state == DownloadState::Active || row.state == DownloadState::Waiting);
        selection.canResume |= inEngine && row.state == DownloadState::Paused;
        selection.canRemove = true;
        selection.canRemoveFromList |= isStopped(row.state);
        selection.canOpenFolder |= !row.dir.empty();
        selection.canCopyLink |= !row.link.empty();
        // History rows count here too, as a retry needs only the link.
        selection.canRetry |= row.state == DownloadState::Error && !row.link.empty();
        selection.canMove |=
            inEngine && (row.state == DownloadState::Waiting || row.state == DownloadState::Paused);
    }
    // The size test comes first and guards rows[0] against an empty selection.
    selection.canOpenFile =
        rows.size() == 1 && rows[0].state == DownloadState::Complete && !rows[0].filePath.empty();
    return selection;
}

}  // namespace vexel
