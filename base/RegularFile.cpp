// SPDX-License-Identifier: MIT
#include "base/RegularFile.h"
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Logger.h"

namespace vexel {

namespace {

// Opens files for reading, turns away what is not a regular file, and reads content to the end.
// The type is checked on the open descriptor rather than on the path, so the file checked is the
// file read. Failures are reported through errno, which is why it is saved and set again around
// close and logging.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

int refuse(int fd, const std::string& path, const std::string& what, int error) {
    ::close(fd);
    logLine("file warning: " + path + " is " + what + "; it is not read");
    // Set last, because close and logLine may change errno. The -1 lets openRegularFile return
    // this call's result directly.
    errno = error;
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, FileLinks links) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer, forever when there is none.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (links == FileLinks::Refuse ? O_NOFOLLOW : 0);
    // O_NOFOLLOW concerns only the last part of the path; links among the parent folders are still
    // followed. O_NOCTTY keeps a terminal found here from becoming the controlling one.
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && links == FileLinks::Refuse) {
            logLine("file warning: " + path + " is a symbolic link; it is not read");
        }
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        // As plain a failure as a missing file.
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(fd, path, kindOf(info.st_mode), EINVAL);
    }
    // The current flags are read first so that only O_NONBLOCK is cleared.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::optional<std::string> readWholeDescriptor(int fd, std::size_t maxBytes) {
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            // Only a read of 0 bytes means the end; a short read just goes round again.
            return content;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        // Compares with the room left, because adding got to the size could overflow when maxBytes
        // is the largest size_t. The subtraction can't wrap, as content never grows past maxBytes.
        if (static_cast<std::size_t>(got) > maxBytes - content.size()) {
            errno = EFBIG;
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> readRegularFile(const std::string& path, FileLinks links,
                                           std::size_t maxBytes) {
    const int fd = openRegularFile(path, links);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content = readWholeDescriptor(fd, maxBytes);
    const int error = errno;
    ::close(fd);
    errno = error;
    return content;
}

}  // namespace vexel
