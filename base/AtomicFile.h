// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// Replaces a file's content as a whole: written to a temporary file beside it,
// flushed, then renamed over it, so a full disk or a crash never leaves half a
// file. The file is readable by its owner only.
bool writeFileAtomically(const std::string& path, const std::string& content);
// The lines joined with line feeds.
bool writeFileAtomically(const std::string& path, const std::vector<std::string>& lines);

}  // namespace vexel
