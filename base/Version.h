// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace vexel {

// The program's version: the build's project version, the only source of it.
inline constexpr std::string_view kVersion = VEXEL_VERSION;

}  // namespace vexel
