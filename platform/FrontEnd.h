// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The outside web front-end program and the title of its window.
constexpr const char* kFrontEndName = "AriaNg_Native";
constexpr const char* kFrontEndTitle = "Vexel";

// Brings up the window of the running front-end, or starts the one next to
// `ownExecutable` (else from PATH, see findProgram) when none runs. False only
// when no front-end runs and none can be found; a window that cannot be raised
// is not reported.
bool activateFrontEnd(const std::string& ownExecutable);

// Ends the first running front-end at once, without a chance to close itself.
// Nothing is reported when none runs or it cannot be ended.
void terminateFrontEnd();

}  // namespace vexel
