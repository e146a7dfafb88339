// SPDX-License-Identifier: MIT
#include "app/ProgramFolders.h"
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/engine/FolderMigration.h"
#include "core/settings/Preferences.h"
#include "gui/MessageBox.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

// A HOME that is set wins, even when it is empty; the password database is asked only when the
// variable is absent. The result is empty when that has no entry for the user either.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace

ProgramFolders::ProgramFolders(AppPaths& paths) : m_paths(paths) {}

bool ProgramFolders::choose() {
    // This replaces the whole AppPaths the caller handed over, so nothing set in it earlier
    // survives. The language comes next because the failure message below is already translated.
    m_paths = AppPaths::forExecutable(currentExecutablePath());
    Translator::global().loadLanguage(m_paths.exeDir);
    m_home = homeFolder();
    if (!m_paths.chooseFolders(m_home)) {
        showMessageBox(nullptr, translate("create_config_folder_failed"), translate("error"),
                       MessageIcon::Error);
        return false;
    }
    // A portable run keeps its configuration beside the executable, so the home folder is not
    // searched for an old one.
    if (!m_paths.portable && !m_home.empty()) {
        // Before the settings are read: they may still be in the old folder.
        m_folderMoveLog = migrateOldFolder(m_home + "/.Vexel", m_paths.configDir, m_paths.stateDir);
    }
    return true;
}

// Call after choose(): the fallbacks depend on m_home and on the portable flag it sets.
void ProgramFolders::chooseDownloadDir(const Preferences& preferences) {
    m_paths.chooseDownloadDir(preferences.text(Preference::DownloadFolder), m_home);
}

void ProgramFolders::logFolderMove() {
    for (const auto& line : m_folderMoveLog) {
        logLine(line);
    }
    // Emptied so that a second call does not log the same move again.
    m_folderMoveLog.clear();
}

void ProgramFolders::checkDownloadDir(UserPrompt& prompt) const {
    if (prepareWritableDirectory(m_paths.downloadDir)) {
        return;
    }
    // The engine would fail every download into it: say where, once a run.
    logLine("Download folder error: cannot write " + m_paths.downloadDir);
    prompt.showMessage(translate("download_folder_unwritable") + "\n" + m_paths.downloadDir,
                       translate("error"), MessageIcon::Warning);
}

}  // namespace vexel
