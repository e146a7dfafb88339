// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// Moves the folder that earlier versions kept in the home (~/.Vexel) to the
// configuration folder (Vexel.ini, aria2.conf) and the state folder (logs,
// session, DHT files), file by file, so a crash halfway loses nothing and the
// next start finishes the move. The engine's paths inside aria2.conf that
// point into the old folder follow their files. A file whose target already
// exists stays where it is. The old folder goes once it is empty.
// Returns the lines for the log, one per step; none when there is no old folder.
std::vector<std::string> migrateOldFolder(const std::string& oldDir, const std::string& configDir,
                                          const std::string& stateDir);

}  // namespace vexel
