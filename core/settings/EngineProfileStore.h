// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/settings/EngineProfileList.h"

namespace vexel {

class SecretStore;

// The engine list kept in "engines.json" of the settings folder, with each
// engine's RPC secret in the SecretStore under the profile's id: the file
// never holds a secret.
class EngineProfileStore {
public:
    static constexpr const char* kFileName = "engines.json";

    EngineProfileStore(const std::string& settingsFolder, SecretStore& secrets);

    const std::string& path() const { return m_path; }
    // Reads the file again; a missing or broken file gives just this computer.
    const EngineProfileList& load();
    const EngineProfileList& list() const { return m_list; }

    const std::string& currentId() const { return m_list.currentId(); }
    // Writes the file; false for an unknown id or when it cannot be written.
    bool setCurrentId(const std::string& id);

    // The remote engine's secret; nothing for this computer (its secret is
    // in the settings file) or when none is stored.
    std::optional<std::string> secret(const std::string& id) const;

    // A secret change: the new secret, or nothing to remove the stored one.
    using SecretChanges = std::map<std::string, std::optional<std::string>>;
    // Makes `edited` the list: applies the secret changes, removes the
    // secrets of engines no longer listed, then writes the file.
    bool save(const EngineProfileList& edited, const SecretChanges& secretChanges = {});

private:
    std::string m_path;
    SecretStore& m_secrets;
    EngineProfileList m_list;
};

}  // namespace vexel
