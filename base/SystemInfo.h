// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vexel {

// The system's name from os-release: PRETTY_NAME, else NAME; nothing when the
// file cannot be read.
std::optional<std::string> systemName(const std::string& osReleasePath = "/etc/os-release");
// 64 or 32, for the machine the kernel reports.
int systemWordSize();

// Logs the "OS information:" and "Program Information: " lines. False, and no
// line at all, when the system cannot be named.
bool logProgramInformation(const std::string& osReleasePath = "/etc/os-release");

}  // namespace vexel
