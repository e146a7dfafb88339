// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vexel {

// The value of a hexadecimal digit of either case; -1 for any other byte.
int hexDigitValue(char digit);
// `text` with every "%XY" of two hexadecimal digits made the byte it names;
// a "%" without two digits after it stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace vexel
