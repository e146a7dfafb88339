// SPDX-License-Identifier: MIT
#include "platform/ProgramLookup.h"
#include <cstdlib>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace vexel {

namespace {

// A folder named like the program, or a file without the execute bit, would
// fail at start-up; skipping it lets a later place supply the program.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgram(const std::string& name, const std::string& ownExecutable,
                        const std::string& pathList) {
    const auto slash = ownExecutable.rfind('/');
    if (slash != std::string::npos) {
        const std::string beside = ownExecutable.substr(0, slash + 1) + name;
        if (isExecutableFile(beside)) {
            return beside;
        }
    }
    std::string_view rest = pathList;
    for (;;) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty or relative entry would run whatever the current folder holds.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            if (candidate.back() != '/') {
                candidate += '/';
            }
            candidate += name;
            if (isExecutableFile(candidate)) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    return {};
}

std::string findProgram(const std::string& name, const std::string& ownExecutable) {
    const char* pathList = std::getenv("PATH");
    return findProgram(name, ownExecutable, pathList != nullptr ? pathList : "");
}

}  // namespace vexel
