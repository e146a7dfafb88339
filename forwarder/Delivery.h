// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/handover/HandOverClient.h"
#include "forwarder/HandOverTarget.h"
#include "forwarder/MainProgram.h"

namespace vexel {

// Hands targets to the running main program one by one, starting it for the
// first that finds none running.
class Delivery {
public:
    // `runtimeFolder` holds the main program's socket and lock (empty when
    // there is no private one); `ownExecutable` is vexel-open's own path, beside
    // which the main program is looked for.
    Delivery(const std::string& runtimeFolder, std::string ownExecutable);

    // Empty when the target was handed over, else what went wrong, in the
    // words the user is shown.
    std::string handOver(const HandOverTarget& target);

private:
    const HandOverClient m_client;
    const std::string m_lockPath;
    const std::string m_ownExecutable;
    MainProgram m_program;
    // Once a start or a wait came to nothing, the next targets would only
    // wait as long again.
    bool m_gaveUp = false;
};

}  // namespace vexel
