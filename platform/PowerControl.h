// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Switches the computer off for the automatic shutdown.
class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Asks the system to power off without asking the user; false when the
    // request was refused or not delivered. Thread: any thread.
    virtual bool powerOff() = 0;
};

}  // namespace vexel
