// SPDX-License-Identifier: MIT
#include "platform/FrontEnd.h"

#include <signal.h>

#include "platform/DetachedProcess.h"
#include "platform/ProcessList.h"
#include "platform/WindowRaise.h"

namespace vexel {

void activateFrontEnd(const std::string& exeDir) {
    const auto running = findProcessesByName(kFrontEndName);
    if (!running.empty()) {
        raiseWindow(kFrontEndTitle, running.front());
        return;
    }
    const std::string program = findProgram(exeDir, kFrontEndName);
    if (!program.empty()) {
        startDetached(program, {});
    }
}

void terminateFrontEnd() {
    const auto running = findProcessesByName(kFrontEndName);
    if (!running.empty()) {
        ::kill(running.front(), SIGKILL);
    }
}

}  // namespace vexel
