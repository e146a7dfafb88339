// SPDX-License-Identifier: MIT
#include "base/AppPaths.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "base/RegularFile.h"

namespace vexel {

namespace {

// Begins with a slash because it is appended directly to a base folder.
constexpr const char* kFolderName = "/vexel";

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The double-quoted value after `prefix`, with backslash escapes undone, as
// xdg-user-dirs writes it; nullopt when the line is not of that form.
std::optional<std::string> quotedValue(const std::string& line, const std::string& prefix) {
    auto at = line.find_first_not_of(" \t");
    // Leading blanks are skipped, but the prefix must follow at once, so a line starting with "#"
    // is refused. As the caller's prefix ends in "=", a longer key with the same beginning does
    // not match.
    if (at == std::string::npos || line.compare(at, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    at += prefix.size();
    if (at >= line.size() || line[at] != '"') {
        return std::nullopt;
    }
    std::string value;
    for (++at; at < line.size(); ++at) {
        if (line[at] == '"') {
            return value;
        }
        // The character after a backslash is taken as it is, so an escaped quote becomes part of
        // the value instead of ending it.
        if (line[at] == '\\' && at + 1 < line.size()) {
            ++at;
        }
        value += line[at];
    }
    // The line ended before a closing quote, so what was collected is not used.
    return std::nullopt;
}

}  // namespace

std::string withoutTrailingSlashes(std::string path) {
    // "/home/a//" becomes "/home/a" and "///" becomes "/"; an empty path stays empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    // stat() follows links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    // Makes one level per turn: "/a/b" gives "/a", then "/a/b". The search starts at 1 to skip the
    // root slash, and when no slash is left substr() takes the whole path for the last turn.
    for (auto slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST also comes back when a plain file has the name, which is why the result is
        // checked with isDirectory() at the end. Folders that already exist keep their mode.
        if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return isDirectory(path);
}

bool prepareWritableDirectory(const std::string& path) {
    // access() also answers for root: a read-only file system gives EROFS.
    return makeDirectories(path, 0755) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string xdgBaseDir(const char* value, const std::string& home,
                       const std::string& defaultRelative) {
    if (value != nullptr && value[0] == '/') {
        return forwardSlashes(value);
    }
    return forwardSlashes(home + "/" + defaultRelative);
}

std::string xdgConfigHome(const std::string& home) {
    return xdgBaseDir(std::getenv("XDG_CONFIG_HOME"), home, ".config");
}

std::string xdgStateHome(const std::string& home) {
    return xdgBaseDir(std::getenv("XDG_STATE_HOME"), home, ".local/state");
}

std::optional<std::string> userDirsFolder(const std::string& text, const std::string& key,
                                          const std::string& home) {
    // Later lines replace earlier ones, and a line that names the home folder clears what was
    // found before it. Lines of another form leave the result alone.
    std::optional<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto value = quotedValue(line, key + "=");
        if (!value) {
            continue;
        }
        std::string folder;
        if (*value == "$HOME" || value->rfind("$HOME/", 0) == 0) {
            // Cuts the five characters of "$HOME": with home "/home/a", "$HOME/Downloads" becomes
            // "/home/a/Downloads".
            folder = home + value->substr(5);
        } else if (!value->empty() && (*value)[0] == '/') {
            folder = *value;
        } else {
            continue;
        }
        // Compared without end slashes, so "$HOME/" counts as the home folder too.
        if (withoutTrailingSlashes(folder) == withoutTrailingSlashes(home)) {
            found.reset();
        } else {
            found = folder;
        }
    }
    return found;
}

std::optional<std::string> desktopFolder(const std::string& key, const std::string& home) {
    const auto text = readRegularFile(xdgConfigHome(home) + "/user-dirs.dirs");
    if (!text) {
        return std::nullopt;
    }
    return userDirsFolder(*text, key, home);
}

std::string currentExecutablePath() {
    char buffer[PATH_MAX];
    // readlink() adds no terminating null, so the string is built from the returned length. On
    // failure the path is empty.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string installedDataRoot(const std::string& exeDir) {
    const bool slashEnded = !exeDir.empty() && exeDir.back() == '/';
    return exeDir + (slashEnded ? "" : "/") + VEXEL_DATA_ROOT_FROM_BIN;
}

std::string AppPaths::siblingPath(const std::string& relative) const {
    // Only the file name is replaced: on Linux a folder is often named like the
    // program ("/opt/vexel/vexel"), and rewriting it would point elsewhere.
    const auto slash = exePath.rfind('/');
    // For "/opt/vexel/vexel" the last slash is at 10, so the name starts at 11 and "/opt/vexel/"
    // is kept.
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (exePath.compare(nameStart, std::string::npos, exeName) != 0) {
        return exePath;
    }
    return exePath.substr(0, nameStart) + relative;
}

AppPaths AppPaths::forExecutable(const std::string& exePath) {
    AppPaths paths;
    // The name and the path must be set before the first siblingPath() call, which compares them.
    paths.exeName = kExeName;
    paths.exePath = exePath;
    paths.iniPath = forwardSlashes(paths.siblingPath("config/Vexel.ini"));
    paths.confPath = forwardSlashes(paths.siblingPath("config/aria2.conf"));
    paths.engineLogPath = forwardSlashes(paths.siblingPath("config/aria2log.txt"));
    // An empty relative part leaves the folder with its slash at the end.
    paths.exeDir = forwardSlashes(paths.siblingPath(""));
    paths.configDir = paths.siblingPath("config");
    paths.stateDir = paths.configDir;
    return paths;
}

bool AppPaths::chooseFolders(const std::string& home) {
    // In portable mode the file paths from forExecutable() already point into this folder and stay
    // as they are. An executable with another name has its own path as configDir, which is no
    // folder, so it never becomes portable.
    if (isDirectory(configDir)) {
        portable = true;
        stateDir = configDir;
        return true;
    }
    portable = false;
    configDir = xdgConfigHome(home) + kFolderName;
    stateDir = xdgStateHome(home) + kFolderName;
    // A home folder that is gone is not made up again under the default folders.
    const auto underMissingHome = [&home](const std::string& dir) {
        // Only folders below the home are refused: with the home gone, both variables pointing
        // elsewhere still work. An empty home makes the prefix "/", which fits every absolute
        // path, so the choice fails.
        return dir.rfind(home + "/", 0) == 0 && !isDirectory(home);
    };
    if (underMissingHome(configDir) || underMissingHome(stateDir)) {
        return false;
    }
    // The base-directory rules ask for 0700 on the folders they make.
    if (!makeDirectories(configDir, 0700) || !makeDirectories(stateDir, 0700)) {
        return false;
    }
    // The file paths move only after both folders exist. On failure configDir and stateDir have
    // already changed, while these still point beside the executable.
    iniPath = configDir + "/Vexel.ini";
    confPath = configDir + "/aria2.conf";
    engineLogPath = stateDir + "/aria2log.txt";
    return true;
}

void AppPaths::chooseDownloadDir(const std::string& dirSetting, const std::string& home) {
    if (!dirSetting.empty() && isDirectory(dirSetting)) {
        downloadDir = dirSetting;
        return;
    }
    if (portable) {
        downloadDir = siblingPath("Download");
        // When the folder is neither there nor can be made, as on a read-only medium, the choice
        // falls through to the desktop's folder below.
        if (isDirectory(downloadDir) || ::mkdir(downloadDir.c_str(), 0755) == 0) {
            return;
        }
    }
    const auto desktopChoice = desktopFolder("XDG_DOWNLOAD_DIR", home);
    downloadDir = forwardSlashes(desktopChoice.value_or(home + "/Downloads"));
}

}  // namespace vexel
