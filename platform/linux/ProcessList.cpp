// SPDX-License-Identifier: MIT
#include "platform/ProcessList.h"
#include <algorithm>
#include <cctype>
#include <climits>

#include <dirent.h>
#include <unistd.h>

namespace vexel {

namespace {

// Finds processes by walking the all-digit folder names in /proc and comparing the file name
// behind each one's exe link with the wanted name. The result is a snapshot: a process may end
// between the scan and the reading of its link, and its name then comes back empty.
bool isProcessId(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (std::isdigit(static_cast<unsigned char>(*name)) == 0) {
            return false;
        }
    }
    return true;
}

// The bare file name of the process's executable, empty when unreadable.
std::string executableName(pid_t pid) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return {};
    }
    // readlink() writes no terminator, so the length bounds the text. "/usr/bin/tool" yields
    // "tool".
    const std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::vector<pid_t> runningProcesses() {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        if (isProcessId(entry->d_name)) {
            found.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
        }
    }
    ::closedir(proc);
    // readdir() promises no order; findProcessesByName passes this ascending order on.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<pid_t> findProcessesByName(const std::string& exeName) {
    std::vector<pid_t> found;
    for (const pid_t pid : runningProcesses()) {
        if (executableName(pid) == exeName) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace vexel
