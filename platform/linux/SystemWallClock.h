// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WallClock.h"

namespace vexel {

// The system's real-time clock.
class SystemWallClock : public WallClock {
public:
    std::time_t now() const override;
};

}  // namespace vexel
