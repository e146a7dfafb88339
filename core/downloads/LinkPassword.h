// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vexel {

// `link` with the password of its user part taken out
// ("ftp://user:secret@host/f" becomes "ftp://user@host/f"), for what Vexel
// keeps or logs: only the engine needs the password. Anything else is
// returned as it is.
std::string withoutPassword(std::string_view link);

}  // namespace vexel
