// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexel {

// The folders the user picked for downloads in the add box, newest first,
// kept in the Settings file: a removal may delete a download's files there
// later, and nowhere a folder came from anyone else.
class ChosenFolders {
public:
    static constexpr const char* kKey = "chosenFolders";
    static constexpr std::size_t kMaxFolders = 32;

    static std::vector<std::string> read(const std::string& iniPath);
    // Puts `folder` (an absolute path) first; the oldest beyond kMaxFolders go.
    static bool remember(const std::string& iniPath, const std::string& folder);
};

}  // namespace vexel
