// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vexel {

// How a TLS connection to an engine decides to trust its certificate.
enum class EngineTrust { SystemCAs, CertificateFile, PinnedFingerprint };

// Why a profile cannot be saved as it is.
enum class EngineProfileProblem {
    EmptyName,
    LongName,
    DuplicateName,
    // A new engine past the most that are kept.
    TooManyEngines,
    EmptyHost,
    BadHost,
    BadPort,
    UnreadableCaFile,
    BadFingerprint,
};

// One aria2 engine the user can drive: this computer's own or one reached over
// the network. Its RPC secret is not here: the SecretStore keeps it under `id`.
struct EngineProfile {
    static constexpr const char* kLocalId = "local";
    static constexpr int kDefaultPort = 6800;
    // Characters (code points) of a name: menus, the tooltip and notices
    // show it whole.
    static constexpr std::size_t kNameLimit = 64;

    std::string id;
    std::string name;
    std::string host;
    int port = kDefaultPort;
    bool tls = false;
    EngineTrust trust = EngineTrust::SystemCAs;
    // The CA certificate file for EngineTrust::CertificateFile.
    std::string caFile;
    // SHA-256 of the certificate in hex; empty until the first connection
    // accepts one.
    std::string fingerprint;

    bool isLocal() const { return id == kLocalId; }

    friend bool operator==(const EngineProfile&, const EngineProfile&) = default;
};

// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(const std::string& host);
// Without TLS the secret and every link cross the network in clear, which
// matters only when the engine is on another machine.
bool needsPlainTextWarning(const EngineProfile& profile);
// A host name or address as typed: no scheme, no path, no spaces. An IPv6
// address may come in brackets.
bool isValidHost(const std::string& host);
// 64 hex digits, colons between them allowed; the normalised form is lower
// case without colons. Nothing when it is not a SHA-256 fingerprint.
std::optional<std::string> normalisedFingerprint(const std::string& text);
// `name` cut after EngineProfile::kNameLimit characters, at a character's
// end; `name` is UTF-8.
std::string boundedName(const std::string& name);
// The problem's key in the language files.
const char* problemTextKey(EngineProfileProblem problem);

}  // namespace vexel
