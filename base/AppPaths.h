// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vexel {

// Where the program keeps its files: the executable's folder, the folder for
// settings, the folder for what it writes as it runs, and the download folder
// chosen at start-up.
struct AppPaths {
    std::string exePath;
    std::string exeName;
    std::string exeDir;
    // Vexel.ini and aria2.conf.
    std::string configDir;
    // Logs, the engine's session and DHT files.
    std::string stateDir;
    std::string iniPath;
    std::string confPath;
    std::string engineLogPath;
    std::string downloadDir;
    // A "config" folder next to the executable holds everything.
    bool portable = false;

    static constexpr const char* kExeName = "vexel";

    // The path of a file next to the executable: exePath with its file name
    // replaced by `relative`. An executable with another name keeps its own path.
    std::string siblingPath(const std::string& relative) const;

    // Forms the paths next to the executable.
    static AppPaths forExecutable(const std::string& exePath);
    // The configuration and state folders: "config" next to the executable when
    // it exists, else "vexel" in $XDG_CONFIG_HOME and $XDG_STATE_HOME, created
    // (0700) when missing. False when a folder can be neither found nor created.
    bool chooseFolders(const std::string& home);
    // The download folder: `dirSetting` when it names a folder; in portable mode
    // "Download" next to the executable (created); else the desktop's download
    // folder from user-dirs.dirs, else the home "Downloads". Not created here.
    void chooseDownloadDir(const std::string& dirSetting, const std::string& home);
};

// A base-directory variable's folder: `value` when it is an absolute path, else
// `defaultRelative` under the home folder (unset, empty and relative values
// are ignored by the XDG rules).
std::string xdgBaseDir(const char* value, const std::string& home,
                       const std::string& defaultRelative);
std::string xdgConfigHome(const std::string& home);
std::string xdgStateHome(const std::string& home);
// One folder of the text of a user-dirs.dirs file (`key` is "XDG_DOWNLOAD_DIR",
// "XDG_VIDEOS_DIR", ...): the last valid line, "$HOME/..." expanded or an
// absolute path, both in double quotes. A value that is the home folder itself
// is how xdg-user-dirs switches a folder off: nothing.
std::optional<std::string> userDirsFolder(const std::string& text, const std::string& key,
                                          const std::string& home);
// The same read from $XDG_CONFIG_HOME/user-dirs.dirs; nothing when the file
// cannot be read.
std::optional<std::string> desktopFolder(const std::string& key, const std::string& home);

// `path` without the slashes at its end; "/" stays.
std::string withoutTrailingSlashes(std::string path);
bool isDirectory(const std::string& path);
// Creates the folder and its missing parents with `mode`.
bool makeDirectories(const std::string& path, unsigned mode);
// Creates the folder when missing; true when files can then be written into it.
bool prepareWritableDirectory(const std::string& path);
// The running executable's full path.
std::string currentExecutablePath();
// The installed data folder ("<prefix>/share") seen from the folder of an
// installed executable, so that a prefix moved as a whole is still found.
std::string installedDataRoot(const std::string& exeDir);

}  // namespace vexel
