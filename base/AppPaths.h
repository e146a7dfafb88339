// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// Where the program keeps its files: the executable's folder and the
// configuration folder, and the download folder chosen at start-up.
struct AppPaths {
    std::string exePath;
    std::string exeName;
    std::string exeDir;
    std::string configDir;
    std::string iniPath;
    std::string confPath;
    std::string engineLogPath;
    std::string downloadDir;

    static constexpr const char* kExeName = "vexel";

    // The path of a file next to the executable: exePath with its file name
    // replaced by `relative`. An executable with another name keeps its own path.
    std::string siblingPath(const std::string& relative) const;

    // Forms the paths next to the executable.
    static AppPaths forExecutable(const std::string& exePath);
    // The download folder: `dirSetting` when it names a folder, else "Download"
    // next to the executable (created), else the home "Downloads".
    void chooseDownloadDir(const std::string& dirSetting, const std::string& home);
    // The configuration folder: "config" next to the executable when it exists,
    // else ".Vexel" in the home folder, created when missing. False when that
    // folder can be neither found nor created.
    bool chooseConfigDir(const std::string& home);
};

bool isDirectory(const std::string& path);
// The running executable's full path.
std::string currentExecutablePath();

}  // namespace vexel
