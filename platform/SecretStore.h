// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vexel {

// Where the RPC secrets of the engines are kept, one per account (an engine
// profile's id). Implementations never write a secret to the log.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // `name` is what the user calls the engine; it only labels the entry.
    virtual bool store(const std::string& account, const std::string& name,
                       const std::string& secret) = 0;
    virtual std::optional<std::string> lookup(const std::string& account) = 0;
    // True also when there was nothing to remove.
    virtual bool remove(const std::string& account) = 0;
    // Whether the desktop's Secret Service keeps the secrets (false: a file does).
    virtual bool usesSecretService() = 0;
};

}  // namespace vexel
