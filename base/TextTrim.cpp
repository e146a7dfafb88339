// SPDX-License-Identifier: MIT
#include "base/TextTrim.h"

namespace vexel {

// Trims by a character set through trimmedBy; an empty set leaves the text as it is.
std::string_view trimmedOf(std::string_view text, std::string_view characters) {
    return trimmedBy(text,
                     [characters](char c) { return characters.find(c) != std::string_view::npos; });
}

}  // namespace vexel
