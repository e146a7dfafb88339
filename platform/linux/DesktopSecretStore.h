// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "platform/SecretStore.h"
#include "platform/linux/SecretFile.h"
#include "platform/linux/SecretServiceStore.h"

namespace vexel {

// The engine secrets in the desktop's Secret Service; in a file of the
// settings folder (SecretFile) when no Secret Service answers.
class DesktopSecretStore : public SecretStore {
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{3000};

    explicit DesktopSecretStore(const std::string& settingsFolder,
                                std::chrono::milliseconds limit = kDefaultLimit);

    bool store(const std::string& account, const std::string& name,
               const std::string& secret) override;
    std::optional<std::string> lookup(const std::string& account) override;
    bool remove(const std::string& account) override;
    bool usesSecretService() override;

private:
    SecretServiceStore m_service;
    SecretFile m_file;
};

}  // namespace vexel
