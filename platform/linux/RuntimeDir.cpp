// SPDX-License-Identifier: MIT
#include "platform/RuntimeDir.h"
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace vexel {

namespace {

// A folder only this user can enter: created 0700, or an existing one that this
// user owns and nobody else can use (someone may have made it first under /tmp).
bool privateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string runtimeDir() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = base != nullptr && *base != '\0'
                                   ? std::string(base) + "/vexel"
                                   : "/tmp/vexel-" + std::to_string(::getuid());
    return privateFolder(folder) ? folder : std::string();
}

}  // namespace vexel
