// SPDX-License-Identifier: MIT
#include "platform/linux/SecretFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/Base64.h"
#include "base/Logger.h"
#include "base/NameValueLines.h"
#include "base/RegularFile.h"

namespace vexel {

SecretFile::SecretFile(std::string path) : m_path(std::move(path)) {}

namespace {

// A file others could read is made the owner's alone before it is used: it
// may have come from a copy or an archive that kept wider modes.
void keepToOwner(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (info.st_mode & 077) == 0) {
        return;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    const bool tightened = ::fchmod(fd, 0600) == 0;
    logLine(
        "secret file warning: " + path + " was open to others (mode " + mode + ")" +
        (tightened ? "; now 0600" : "; cannot change it: " + std::string(std::strerror(errno))));
}

}  // namespace

std::map<std::string, std::string> SecretFile::read() const {
    std::map<std::string, std::string> secrets;
    // Not through a link: the secrets are this file, kept in the settings folder.
    const int fd = openRegularFile(m_path, FileLinks::Refuse);
    if (fd < 0) {
        return secrets;
    }
    keepToOwner(fd, m_path);
    const std::optional<std::string> text = readWholeDescriptor(fd);
    ::close(fd);
    parseNameValueLines(text.value_or(""), [&secrets](std::string account, std::string encoded) {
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
