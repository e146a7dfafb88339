// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vexel {

// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret.
// Every call waits at most `limit`: a keyring that holds the bus name but
// does not answer must not hang the program.
class SecretServiceStore {
public:
    explicit SecretServiceStore(std::chrono::milliseconds limit);

    // Whether a Secret Service answered a lookup within the limit.
    bool answers();
    bool store(const std::string& account, const std::string& name, const std::string& secret);
    // Nothing when the entry is missing or the service did not answer.
    std::optional<std::string> lookup(const std::string& account);
    bool remove(const std::string& account);

private:
    std::chrono::milliseconds m_limit;
    // Whether the last call ended in an error (no service, no answer in time).
    bool m_lastFailed = false;
};

}  // namespace vexel
