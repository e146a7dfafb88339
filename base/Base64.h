// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vexel {

// Standard base64 (RFC 4648 alphabet, "=" filling the last group, no line breaks).
std::string base64Encode(std::string_view bytes);

// Lenient base64, for links that wrap another link: stops at the first "=" or
// at the first character outside the alphabet, and drops the bits of an
// incomplete last byte (a single leftover character gives nothing).
std::string base64DecodeLenient(std::string_view text);

}  // namespace vexel
