// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace vexel {

// Every running process, in ascending id order.
std::vector<pid_t> runningProcesses();

// The running processes whose executable file name is exactly `exeName`
// (case-sensitive, the bare name of the program file), in ascending id order.
// Processes of other users that cannot be inspected are left out.
std::vector<pid_t> findProcessesByName(const std::string& exeName);

}  // namespace vexel
