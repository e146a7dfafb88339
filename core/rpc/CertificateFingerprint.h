// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// A fingerprint the user typed or pasted as 64 lowercase hex digits without
// colons, or nothing when it is not a SHA-256 fingerprint. Certificates'
// fingerprints are shown as lowercase hex pairs joined by colons, the way
// openssl prints them.
std::optional<std::string> normalizeFingerprint(std::string_view text);

}  // namespace vexel
