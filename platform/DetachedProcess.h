// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// The full path of a program: `preferredDir` + name when that file is
// executable, else the first match on PATH; empty when there is none.
std::string findProgram(const std::string& preferredDir, const std::string& name);

// Starts a program that outlives this one and is not its child (no zombie is
// left behind), with an argument vector and no shell. False when it could not
// be started.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace vexel
