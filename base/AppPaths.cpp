// SPDX-License-Identifier: MIT
#include "base/AppPaths.h"
#include <algorithm>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace vexel {

namespace {

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool makeDirectory(const std::string& path, mode_t mode) {
    return ::mkdir(path.c_str(), mode) == 0;
}

}  // namespace

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string currentExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string AppPaths::siblingPath(const std::string& relative) const {
    // Only the file name is replaced: on Linux a folder is often named like the
    // program ("/opt/vexel/vexel"), and rewriting it would point elsewhere.
    const auto slash = exePath.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (exePath.compare(nameStart, std::string::npos, exeName) != 0) {
        return exePath;
    }
    return exePath.substr(0, nameStart) + relative;
}

AppPaths AppPaths::forExecutable(const std::string& exePath) {
    AppPaths paths;
    paths.exeName = kExeName;
    paths.exePath = exePath;
    paths.iniPath = forwardSlashes(paths.siblingPath("config/Vexel.ini"));
    paths.confPath = forwardSlashes(paths.siblingPath("config/aria2.conf"));
    paths.engineLogPath = forwardSlashes(paths.siblingPath("config/aria2log.txt"));
    paths.exeDir = forwardSlashes(paths.siblingPath(""));
    paths.configDir = paths.siblingPath("config");
    return paths;
}

void AppPaths::chooseDownloadDir(const std::string& dirSetting, const std::string& home) {
    if (!dirSetting.empty() && isDirectory(dirSetting)) {
        downloadDir = dirSetting;
        return;
    }
    downloadDir = siblingPath("Download");
    if (!isDirectory(downloadDir) && !makeDirectory(downloadDir, 0755)) {
        downloadDir = forwardSlashes(home + "/Downloads");
    }
}

bool AppPaths::chooseConfigDir(const std::string& home) {
    if (isDirectory(configDir)) {
        return true;
    }
    configDir = forwardSlashes(home + "/.Vexel");
    if (!isDirectory(configDir) && !makeDirectory(configDir, 0700)) {
        return false;
    }
    iniPath = configDir + "/Vexel.ini";
    confPath = configDir + "/aria2.conf";
    engineLogPath = configDir + "/aria2log.txt";
    return true;
}

}  // namespace vexel
