// SPDX-License-Identifier: MIT
#include "base/AtomicFile.h"
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace vexel {

namespace {

// Saves content through a temporary file that takes the target's place only once it is complete.
// The overload for lines joins them and calls the one for text, which relies on writeAll to carry
// on after short writes.
bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& content) {
    // The same folder means the same file system, which rename needs.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp creates the file with mode 0600.
    const bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed. After any failure the old file is still in place.
    if (::close(fd) != 0 || !ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += '\n';
    }
    return writeFileAtomically(path, content);
}

}  // namespace vexel
