// SPDX-License-Identifier: MIT
#include "core/engine/EngineProcess.h"
#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "base/Logger.h"
#include "platform/ProgramLookup.h"

extern char** environ;

namespace vexel {

namespace {

// posix_spawn's file actions, released on every path.
class SpawnActions {
public:
    SpawnActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnActions() {
        if (m_ok) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // The engine runs hidden: nothing to read, its console output discarded,
    // and none of the program's other descriptors.
    int hide() {
        if (!m_ok) {
            return ENOMEM;
        }
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (const int error =
                    ::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags, 0)) {
                return error;
            }
        }
        return ::posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
    }

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

}  // namespace

int EngineProcess::start(const std::string& enginePath, const std::string& confPath) {
    if (enginePath.empty()) {
        return ENOENT;
    }
    SpawnActions actions;
    if (const int error = actions.hide()) {
        return error;
    }
    std::string path = enginePath;
    std::string option = "--conf-path";
    std::string conf = confPath;
    char* argv[] = {path.data(), option.data(), conf.data(), nullptr};
    pid_t pid = -1;
    if (const int error =
            ::posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv, environ)) {
        return error;
    }
    m_pid = pid;
    return 0;
}

int EngineProcess::startAndLog(const std::string& ownExecutable, const std::string& confPath) {
    const int error = start(findProgram(kEngineName, ownExecutable), confPath);
    if (error != 0) {
        logLine("aria2 error: starting aria2c.exe failed:" + std::to_string(error));
        return error;
    }
    logLine("aria2 info: starting aria2c.exe succeed, but it may exit later beause of some errors");
    return 0;
}

}  // namespace vexel
