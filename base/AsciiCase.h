// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vexel {

// `text` with its ASCII letters in lower case; other bytes, UTF-8 included,
// are kept as they are, whatever the locale.
std::string lowerAscii(std::string_view text);

}  // namespace vexel
