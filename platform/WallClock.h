// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

namespace vexel {

// What time it is on the wall: the system's clock in the program, one the
// test sets in tests.
class WallClock {
public:
    virtual ~WallClock() = default;

    virtual std::time_t now() const = 0;
};

}  // namespace vexel
