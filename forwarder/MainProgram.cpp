// SPDX-License-Identifier: MIT
#include "forwarder/MainProgram.h"
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vexel {

namespace {

// The base name of the program a process runs; empty when it is not ours to see.
std::string executableName(const std::filesystem::path& processFolder) {
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(processFolder / "exe", error);
    return error ? std::string() : target.filename().string();
}

bool ownedByUs(const std::filesystem::path& processFolder) {
    struct stat info {};
    return ::stat(processFolder.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

}  // namespace

bool MainProgram::running() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (ownedByUs(entry.path()) && executableName(entry.path()) == kExecutableName) {
            return true;
        }
    }
    return false;
}

bool MainProgram::start(const std::string& ownExecutable) {
    const std::string sibling =
        (std::filesystem::path(ownExecutable).parent_path() / kExecutableName).string();
    const bool besideUs = !ownExecutable.empty() && ::access(sibling.c_str(), X_OK) == 0;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a terminal closing after we end does not take it along.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    const std::string program = besideUs ? sibling : kExecutableName;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int result =
        besideUs ? ::posix_spawn(&m_pid, program.c_str(), &files, &attributes, argv, environ)
                 : ::posix_spawnp(&m_pid, program.c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (result != 0) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool MainProgram::startedProcessEnded() {
    if (m_pid <= 0 || m_ended) {
        return m_ended;
    }
    int status = 0;
    m_ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
    return m_ended;
}

}  // namespace vexel
