// SPDX-License-Identifier: MIT
#include "core/settings/EngineProfile.h"
#include <algorithm>
#include <cctype>

#include <arpa/inet.h>

#include "base/AsciiCase.h"

namespace vexel {

// Answers questions about the texts of an engine profile by return value alone, changing no
// profile and sending nothing. Addresses go through inet_pton, which parses numeric forms and
// resolves no names. needsPlainTextWarning rests on the loopback test, while the other functions
// stand alone.
bool isLoopbackHost(const std::string& host) {
    std::string bare = host;
    // Brackets come off only when they enclose something: "[::1]" is tested as "::1", while "[]"
    // stays whole and matches nothing below.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    if (lowerAscii(bare) == "localhost") {
        return true;
    }
    in_addr v4{};
    if (::inet_pton(AF_INET, bare.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool needsPlainTextWarning(const EngineProfile& profile) {
    return !profile.tls && !isLoopbackHost(profile.host);
}

bool isValidHost(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    if (host.front() == '[') {
        in6_addr v6{};
        return host.size() > 2 && host.back() == ']' &&
               ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1;
    }
    // A colon belongs to IPv6 addresses only: "host:port" and "http://" are refused.
    if (host.find(':') != std::string::npos) {
        in6_addr v6{};
        return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
    }
    // Bytes from 0x80 up pass unexamined, so a name typed in UTF-8 is accepted.
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c >= 0x80;
    });
}

std::optional<std::string> normalisedFingerprint(const std::string& text) {
    std::string digits;
    for (const unsigned char c : text) {
        if (c == ':') {
            continue;
        }
        if (std::isxdigit(c) == 0) {
            return std::nullopt;
        }
        digits += static_cast<char>(std::tolower(c));
    }
    // Skipped colons do not count towards the 64, and an empty text gives nothing.
    if (digits.size() != 64) {
        return std::nullopt;
    }
    return digits;
}

std::string boundedName(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Every byte but a continuation byte starts a character.
        const bool starts = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
        // The count passes the limit on the first byte of the 65th character, so the cut keeps 64
        // whole characters however many bytes they take.
        if (starts && ++characters > EngineProfile::kNameLimit) {
            return name.substr(0, at);
        }
    }
    return name;
}

const char* problemTextKey(EngineProfileProblem problem) {
    switch (problem) {
        case EngineProfileProblem::EmptyName:
            return "engine_name_empty";
        case EngineProfileProblem::LongName:
            return "engine_name_long";
        case EngineProfileProblem::DuplicateName:
            return "engine_name_taken";
        case EngineProfileProblem::TooManyEngines:
            return "engine_too_many";
        case EngineProfileProblem::EmptyHost:
            return "engine_host_empty";
        case EngineProfileProblem::BadHost:
            return "engine_host_invalid";
        case EngineProfileProblem::BadPort:
            return "engine_port_invalid";
        case EngineProfileProblem::UnreadableCaFile:
            return "engine_ca_unreadable";
        case EngineProfileProblem::BadFingerprint:
            return "engine_fingerprint_invalid";
    }
    // Reached only by a value outside the enumeration.
    return "engine_name_empty";
}

}  // namespace vexel
