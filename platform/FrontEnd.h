// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The outside web front-end program and the title of its window.
constexpr const char* kFrontEndName = "AriaNg_Native";
constexpr const char* kFrontEndTitle = "Vexel";

// Brings up the window of the running front-end, or starts the front-end from
// `exeDir` (else from PATH) when none runs. Nothing is reported when it is
// missing or has no window.
void activateFrontEnd(const std::string& exeDir);

// Ends the first running front-end at once, without a chance to close itself.
// Nothing is reported when none runs or it cannot be ended.
void terminateFrontEnd();

}  // namespace vexel
