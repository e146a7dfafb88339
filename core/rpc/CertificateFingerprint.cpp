// SPDX-License-Identifier: MIT
#include "core/rpc/CertificateFingerprint.h"
#include <cctype>

namespace vexel {

// Colons are dropped wherever they stand and letters lowercased, so different spellings of one
// fingerprint give the same text; a space or other non-hex character rejects the whole input.
std::optional<std::string> normalizeFingerprint(std::string_view text) {
    std::string hex;
    for (const char c : text) {
        if (c == ':') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // 32 bytes at two digits each; empty input fails here.
    if (hex.size() != 64) {
        return std::nullopt;
    }
    return hex;
}

}  // namespace vexel
