// SPDX-License-Identifier: MIT
#include "core/engine/FolderMigration.h"
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"

namespace vexel {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIniName = "Vexel.ini";
constexpr std::string_view kConfName = "aria2.conf";
// The engine's options that name a file it reads or writes.
constexpr std::array<std::string_view, 5> kPathOptions = {"input-file", "save-session",
                                                          "dht-file-path", "dht-file-path6", "log"};

using Log = std::vector<std::string>;

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string folderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

void logKept(const std::string& from, const std::string& to, Log& log) {
    log.push_back("Folder move: kept " + from + ", " + to + " already exists");
}

void logFailed(const std::string& from, const std::string& to, int error, Log& log) {
    log.push_back("Folder move error: cannot move " + from + " to " + to + "(error code " +
                  std::to_string(error) + ")");
}

bool copyBytes(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (written <= 0) {
                return false;
            }
            done += written;
        }
    }
}

// Across file systems: a synced copy under a temporary name, linked to the
// target (which fails rather than replace a file), then the original removed.
int copyAcross(const std::string& from, const std::string& to) {
    const int in = openRegularFile(from, FileLinks::Refuse);
    if (in < 0) {
        return errno;
    }
    struct stat info {};
    ::fstat(in, &info);
    const std::string part = to + ".part";
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    bool ok = copyBytes(in, out) && ::fsync(out) == 0;
    int error = ok ? 0 : errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (ok && ::link(part.c_str(), to.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    ::unlink(part.c_str());
    if (!ok) {
        return error != 0 ? error : EIO;
    }
    syncFolder(folderOf(to));
    ::unlink(from.c_str());
    syncFolder(folderOf(from));
    return 0;
}

// One file to its new place; never replaces a file there.
void moveFile(const std::string& from, const std::string& to, Log& log) {
    int error = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the no-replace flag.
            error = exists(to) ? EEXIST : (std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno);
        }
        if (error == EXDEV) {
            error = exists(to) ? EEXIST : copyAcross(from, to);
        }
    }
    if (error == EEXIST) {
        logKept(from, to, log);
    } else if (error != 0) {
        logFailed(from, to, error, log);
    } else {
        syncFolder(folderOf(to));
        log.push_back("Folder move: moved " + from + " to " + to);
    }
}

// aria2.conf with the options that name a file in the old folder pointed at
// the state folder, where those files now are. A file that stayed behind
// (its target was taken) keeps its old path, so nothing is lost.
std::string repointedConf(const std::string& text, const std::string& oldDir,
                          const std::string& stateDir, Log& log) {
    std::istringstream lines(text);
    std::string result;
    std::string line;
    const std::string oldPrefix = oldDir + "/";
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            const std::string name = line.substr(0, equals);
            std::string value = line.substr(equals + 1);
            const bool crlf = !value.empty() && value.back() == '\r';
            if (crlf) {
                value.pop_back();
            }
            const bool pathOption =
                std::find(kPathOptions.begin(), kPathOptions.end(), name) != kPathOptions.end();
            if (pathOption && value.rfind(oldPrefix, 0) == 0 && !exists(value)) {
                value = stateDir + "/" + value.substr(oldPrefix.size());
                log.push_back("Folder move: aria2.conf " + name + " now " + value);
                line = name + "=" + value + (crlf ? "\r" : "");
            }
        }
        result += line;
        result += '\n';
    }
    return result;
}

void moveConf(const std::string& from, const std::string& to, const std::string& oldDir,
              const std::string& stateDir, Log& log) {
    if (exists(to)) {
        logKept(from, to, log);
        return;
    }
    // Read through a link (a file kept elsewhere is copied), never from a
    // FIFO or device, which would block or never end.
    const std::optional<std::string> text = readRegularFile(from);
    if (!text) {
        logFailed(from, to, errno, log);
        return;
    }
    // Written whole under the new name (mode 0600: it holds the RPC secret)
    // before the old one goes; a crash in between leaves both.
    if (!writeFileAtomically(to, repointedConf(*text, oldDir, stateDir, log))) {
        logFailed(from, to, errno != 0 ? errno : EIO, log);
        return;
    }
    syncFolder(folderOf(to));
    ::unlink(from.c_str());
    syncFolder(oldDir);
    log.push_back("Folder move: moved " + from + " to " + to);
}

}  // namespace

std::vector<std::string> migrateOldFolder(const std::string& oldDir, const std::string& configDir,
                                          const std::string& stateDir) {
    Log log;
    std::error_code error;
    if (!fs::is_directory(oldDir, error)) {
        return log;
    }
    // The files the engine and the log write go first, so aria2.conf never
    // points at a session that is not there yet.
    // Only regular files: a link would carry on into the new folder, and the
    // log (appended to) or the engine would then write wherever it points.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(oldDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name == kIniName || name == kConfName) {
            continue;
        }
        if (fs::is_regular_file(entry.symlink_status(error))) {
            names.push_back(name);
        } else {
            log.push_back("Folder move: kept " + entry.path().string() + ", not a regular file");
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        moveFile(oldDir + "/" + name, stateDir + "/" + name, log);
    }
    const std::string conf = oldDir + "/" + std::string(kConfName);
    if (exists(conf)) {
        moveConf(conf, configDir + "/" + std::string(kConfName), oldDir, stateDir, log);
    }
    const std::string ini = oldDir + "/" + std::string(kIniName);
    if (exists(ini)) {
        moveFile(ini, configDir + "/" + std::string(kIniName), log);
    }
    if (::rmdir(oldDir.c_str()) == 0) {
        log.push_back("Folder move: removed the empty folder " + oldDir);
    } else {
        log.push_back("Folder move: " + oldDir + " keeps what could not be moved");
    }
    return log;
}

}  // namespace vexel
