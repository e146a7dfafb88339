// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vexel {

// Standard base64 (RFC 4648 alphabet, "=" filling the last group, no line breaks).
std::string base64Encode(std::string_view bytes);

}  // namespace vexel
