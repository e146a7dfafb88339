// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopSecretStore.h"

namespace vexel {

DesktopSecretStore::DesktopSecretStore(const std::string& settingsFolder,
                                       std::chrono::milliseconds limit)
    : m_service(limit), m_file(settingsFolder + "/engine-secrets") {}

bool DesktopSecretStore::store(const std::string& account, const std::string& name,
                               const std::string& secret) {
    if (m_service.store(account, name, secret)) {
        // A secret that had to go to the file earlier leaves it now.
        m_file.remove(account);
        return true;
    }
    return m_file.store(account, secret);
}

std::optional<std::string> DesktopSecretStore::lookup(const std::string& account) {
    if (auto secret = m_service.lookup(account)) {
        return secret;
    }
    return m_file.lookup(account);
}

bool DesktopSecretStore::remove(const std::string& account) {
    // Both places: the secret may be in the file from a session without a
    // keyring. A service that does not answer cannot be cleared now; the file
    // is what lookups reach then.
    m_service.remove(account);
    return m_file.remove(account);
}

bool DesktopSecretStore::usesSecretService() {
    return m_service.answers();
}

}  // namespace vexel
