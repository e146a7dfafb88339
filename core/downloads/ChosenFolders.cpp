// SPDX-License-Identifier: MIT
#include "core/downloads/ChosenFolders.h"
#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/SettingsFile.h"

namespace vexel {

std::vector<std::string> ChosenFolders::read(const std::string& iniPath) {
    // With exceptions off, text that is not JSON parses to a discarded value, which is no array
    // and so gives an empty list.
    const nlohmann::json list =
        nlohmann::json::parse(SettingsFile(iniPath).readText(kKey, "[]"), nullptr, false);
    std::vector<std::string> folders;
    if (!list.is_array()) {
        return folders;
    }
    for (const nlohmann::json& entry : list) {
        if (entry.is_string() && entry.get_ref<const std::string&>().starts_with('/') &&
            folders.size() < kMaxFolders) {
            folders.push_back(entry.get<std::string>());
        }
    }
    return folders;
}

bool ChosenFolders::remember(const std::string& iniPath, const std::string& folder) {
    if (!folder.starts_with('/')) {
        return false;
    }
    std::vector<std::string> folders = read(iniPath);
    // Erasing before inserting keeps a folder from being listed twice: /a, /b, /c with /c picked
    // again becomes /c, /a, /b.
    std::erase(folders, folder);
    folders.insert(folders.begin(), folder);
    // The min keeps resize from growing a short list with empty strings.
    folders.resize(std::min(folders.size(), kMaxFolders));
    return SettingsFile(iniPath).writeText(
        kKey,
        nlohmann::json(folders).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace vexel
