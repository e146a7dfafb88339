// SPDX-License-Identifier: MIT
#include "platform/linux/SecretFile.h"
#include <cerrno>
#include <utility>

#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/Base64.h"
#include "base/NameValueLines.h"

namespace vexel {

SecretFile::SecretFile(std::string path) : m_path(std::move(path)) {}

std::map<std::string, std::string> SecretFile::read() const {
    std::map<std::string, std::string> secrets;
    readNameValueLines(m_path, [&secrets](std::string account, std::string encoded) {
        secrets[std::move(account)] = base64DecodeLenient(encoded);
    });
    return secrets;
}

bool SecretFile::write(const std::map<std::string, std::string>& secrets) const {
    if (secrets.empty()) {
        return ::unlink(m_path.c_str()) == 0 || errno == ENOENT;
    }
    std::string content;
    for (const auto& [account, secret] : secrets) {
        content += account + "=" + base64Encode(secret) + "\n";
    }
    // writeFileAtomically creates its file 0600 from the start: the secrets
    // are never readable by others, not even for a moment before a chmod.
    return writeFileAtomically(m_path, content);
}

bool SecretFile::store(const std::string& account, const std::string& secret) {
    auto secrets = read();
    secrets[account] = secret;
    return write(secrets);
}

std::optional<std::string> SecretFile::lookup(const std::string& account) const {
    const auto secrets = read();
    const auto found = secrets.find(account);
    if (found == secrets.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool SecretFile::remove(const std::string& account) {
    auto secrets = read();
    if (secrets.erase(account) == 0) {
        return true;
    }
    return write(secrets);
}

}  // namespace vexel
