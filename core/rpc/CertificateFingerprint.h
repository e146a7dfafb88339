// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

using X509 = struct x509_st;

namespace vexel {

// The SHA-256 fingerprint of a certificate's DER form as lowercase hex pairs
// joined by colons, the way the user compares it with openssl's output.
std::string certificateFingerprint(X509* certificate);

// A fingerprint the user typed or pasted as 64 lowercase hex digits without
// colons, or nothing when it is not a SHA-256 fingerprint.
std::optional<std::string> normalizeFingerprint(std::string_view text);

}  // namespace vexel
