// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "base/AppPaths.h"

namespace vexel {

class Preferences;
class UserPrompt;

// The folders a run starts with: configuration and state, an old home folder
// moved over, and the download folder, reported when it cannot be written.
// Fills the paths it is given. User-interface thread, during start-up.
class ProgramFolders {
public:
    explicit ProgramFolders(AppPaths& paths);

    // The paths next to the executable, their language, and the configuration
    // and state folders; moves an old home folder over. False after the user
    // was told why the program cannot run.
    bool choose();
    // The download folder, once the settings are read.
    void chooseDownloadDir(const Preferences& preferences);
    // What the folder move did, logged once the log is open.
    void logFolderMove();
    // The user's home folder.
    const std::string& home() const { return m_home; }
    // Reports a download folder that cannot be created or written.
    void checkDownloadDir(UserPrompt& prompt) const;

private:
    AppPaths& m_paths;
    std::string m_home;
    std::vector<std::string> m_folderMoveLog;
};

}  // namespace vexel
