// SPDX-License-Identifier: MIT
#include "core/settings/EngineProfileStore.h"

#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/RegularFile.h"
#include "platform/SecretStore.h"

namespace vexel {

// Joins the engine list, kept as JSON text at one path, to the secrets kept under the profiles'
// ids. Until load runs, the list holds just this computer. A change is made on a copy and handed
// to save, which compares it with the current list to adjust secrets, writes the file and only
// then adopts the copy. The SecretStore is held by reference and must outlive this object.
EngineProfileStore::EngineProfileStore(const std::string& settingsFolder, SecretStore& secrets)
    : m_path(settingsFolder + "/" + kFileName), m_secrets(secrets) {}

const EngineProfileList& EngineProfileStore::load() {
    const std::optional<std::string> text = readRegularFile(m_path);
    if (!text) {
        logLine("Engines file not found: only this computer is listed");
        m_list = EngineProfileList();
        return m_list;
    }
    m_list = EngineProfileList::fromJson(*text);
    return m_list;
}

bool EngineProfileStore::setCurrentId(const std::string& id) {
    EngineProfileList edited = m_list;
    // An unknown id stops here, before anything is written. The copy lists the same profiles, so
    // save touches no secret.
    return edited.setCurrentId(id) && save(edited);
}

std::optional<std::string> EngineProfileStore::secret(const std::string& id) const {
    const EngineProfile* profile = m_list.find(id);
    if (profile == nullptr || profile->isLocal()) {
        return std::nullopt;
    }
    return m_secrets.lookup(id);
}

bool EngineProfileStore::save(const EngineProfileList& edited, const SecretChanges& secretChanges) {
    bool complete = true;
    for (const EngineProfile& old : m_list.profiles()) {
        if (!old.isLocal() && edited.find(old.id) == nullptr) {
            // The call stands before `&& complete` so that it still runs after an earlier failure.
            complete = m_secrets.remove(old.id) && complete;
        }
    }
    for (const EngineProfile& profile : edited.profiles()) {
        const EngineProfile* old = m_list.find(profile.id);
        // Engines with a secret change are skipped, as the next loop stores or removes theirs,
        // using the new name.
        if (old == nullptr || old->name == profile.name || secretChanges.count(profile.id) != 0) {
            continue;
        }
        // The keyring shows the engine's name beside its secret: keep it current.
        if (const auto secret = m_secrets.lookup(profile.id)) {
            complete = m_secrets.store(profile.id, profile.name, *secret) && complete;
        }
    }
    for (const auto& [id, secret] : secretChanges) {
        const EngineProfile* profile = edited.find(id);
        if (profile == nullptr || profile->isLocal()) {
            continue;
        }
        complete = (secret ? m_secrets.store(id, profile->name, *secret) : m_secrets.remove(id)) &&
                   complete;
    }
    if (!complete) {
        logLine("Engines: a secret could not be stored or removed");
    }
    // Runs even when a secret failed: the list then still changes, but the result is false.
    if (!writeFileAtomically(m_path, edited.toJson())) {
        logLine("Engines file could not be written: " + m_path);
        return false;
    }
    m_list = edited;
    return complete;
}

}  // namespace vexel
