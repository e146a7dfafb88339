// SPDX-License-Identifier: MIT
#pragma once

namespace vexel::bench {

// Runs this program (`self`) once per case of the downloads window over a
// long history and prints each case's line; non-zero when one failed.
int runWindowCases(const char* self);
// One case in this process: the window over `historyEntries` history rows.
// Needs a QApplication.
int runWindowCase(int historyEntries);

}  // namespace vexel::bench
