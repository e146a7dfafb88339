// SPDX-License-Identifier: MIT
// Speeds from the engine's status: any 64-bit figure gives a short text.
#include <cstdlib>
#include <cstring>

#include "core/status/FormatSpeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t speed = 0;
    std::memcpy(&speed, data, size < sizeof speed ? size : sizeof speed);
    if (vexel::FormatSpeed(speed).size() > 32) {
        std::abort();
    }
    return 0;
}
