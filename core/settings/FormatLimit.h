// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// An engine speed limit (decimal bytes per second) as the settings dialog
// writes limits: "0", whole KiB as "<n>K" below 1 MiB, else whole MiB as
// "<n>M". Limits of 1 GiB/s and more, and texts without digits, give "0".
std::string FormatLimit(const std::string& engineLimit);

}  // namespace vexel
