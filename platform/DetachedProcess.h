// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// Starts a program that outlives this one and is not its child (no zombie is
// left behind), with an argument vector and no shell. False when it could not
// be started.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace vexel
