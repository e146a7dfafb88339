// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace vexel {

// The text the floating window shows for a download speed in bytes per second.
// The widths are padded with spaces so the short texts sit roughly centred;
// speeds of 1024 GB/s and more give the empty text.
std::string FormatSpeed(std::uint64_t bytesPerSecond);

}  // namespace vexel
