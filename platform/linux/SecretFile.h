// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>

namespace vexel {

// The fallback for desktops without a Secret Service: the secrets in one file
// of the settings folder, readable by its owner only. Each line is
// "account=secret" with the secret in base64, so any byte survives.
class SecretFile {
public:
    explicit SecretFile(std::string path);

    const std::string& path() const { return m_path; }
    bool store(const std::string& account, const std::string& secret);
    std::optional<std::string> lookup(const std::string& account) const;
    bool remove(const std::string& account);

private:
    std::map<std::string, std::string> read() const;
    bool write(const std::map<std::string, std::string>& secrets) const;

    std::string m_path;
};

}  // namespace vexel
