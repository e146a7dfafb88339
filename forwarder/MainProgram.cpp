// SPDX-License-Identifier: MIT
#include "forwarder/MainProgram.h"
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProgramLookup.h"

// Finds out whether the main program is up and launches it on request. The check takes the lock
// file's device and inode from stat and looks for them in the kernel's lock table, without opening
// the lock file. Launching and watching belong together: a successful spawn leaves the child's
// process id in the object, and the later poll for its end works on that id. The check is static
// and uses none of that state.
extern char** environ;

namespace vexel {

bool MainProgram::running(const std::string& lockPath) {
    struct stat lockFile {};
    if (::stat(lockPath.c_str(), &lockFile) != 0) {
        return false;
    }
    // Lines like "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10961876 0 EOF"; waiters
    // carry "->" and hold nothing.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        // On a waiter's line the extra "->" shifts the fields, so kind reads "->" and the line is
        // dropped here.
        if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") {
            continue;
        }
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // Device numbers are in hexadecimal, the inode in decimal: "fe:00:10961876" gives major
        // 254, minor 0.
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
            major == ::major(lockFile.st_dev) && minor == ::minor(lockFile.st_dev) &&
            inode == lockFile.st_ino) {
            return true;
        }
    }
    return false;
}

bool MainProgram::start(const std::string& ownExecutable) {
    const std::string program = findProgram(kExecutableName, ownExecutable);
    if (program.empty()) {
        return false;
    }

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a terminal closing after we end does not take it along.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int result = ::posix_spawn(&m_pid, program.c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (result != 0) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool MainProgram::startedProcessEnded() {
    // An end seen once is kept: waitpid reaps the child, so asking for the same id again would
    // fail.
    if (m_pid <= 0 || m_ended) {
        return m_ended;
    }
    int status = 0;
    m_ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
    return m_ended;
}

}  // namespace vexel
