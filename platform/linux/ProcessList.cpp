// SPDX-License-Identifier: MIT
#include "platform/ProcessList.h"
#include <algorithm>
#include <cctype>
#include <climits>

#include <dirent.h>
#include <unistd.h>

namespace vexel {

namespace {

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
std::string executableName(const std::string& pid) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + pid + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return {};
    }
    const std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::vector<pid_t> findProcessesByName(const std::string& exeName) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        if (isProcessId(entry->d_name) && executableName(entry->d_name) == exeName) {
            found.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
        }
    }
    ::closedir(proc);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace vexel
