// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// Where a program this one starts is taken from: the file `name` in the folder
// of `ownExecutable` when it is an executable regular file, else the first
// absolute folder on `pathList` (a PATH value) that holds one. Empty and
// relative entries are skipped, so the current folder is never searched.
// Empty when there is none; an empty `ownExecutable` skips the first place.
std::string findProgram(const std::string& name, const std::string& ownExecutable,
                        const std::string& pathList);

// The same with this process's PATH.
std::string findProgram(const std::string& name, const std::string& ownExecutable);

}  // namespace vexel
