// SPDX-License-Identifier: MIT
#include "platform/FrontEnd.h"

#include <signal.h>

#include "platform/DetachedProcess.h"
#include "platform/ProcessList.h"
#include "platform/ProgramLookup.h"
#include "platform/WindowRaise.h"

namespace vexel {

// Brings a running front end forward, or starts one when no process has its name. Both functions
// here find it by process name and act on the first match. True means that raising or starting was
// attempted, not that a window is showing.
bool activateFrontEnd(const std::string& ownExecutable) {
    const auto running = findProcessesByName(kFrontEndName);
    if (!running.empty()) {
        raiseWindow(kFrontEndTitle, running.front());
        return true;
    }
    const std::string program = findProgram(kFrontEndName, ownExecutable);
    if (program.empty()) {
        return false;
    }
    startDetached(program, {});
    return true;
}

// SIGKILL cannot be caught, so the front end runs no clean-up of its own. The call does not wait
// for it to end.
void terminateFrontEnd() {
    const auto running = findProcessesByName(kFrontEndName);
    if (!running.empty()) {
        ::kill(running.front(), SIGKILL);
    }
}

}  // namespace vexel
