// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexel {

// Random secrets drawn from the kernel's cryptographic source (getrandom).
class SecretGenerator {
public:
    static constexpr std::string_view kLowercase = "abcdefghijklmnopqrstuvwxyz";

    // `length` characters, each drawn uniformly from `alphabet` (at most 256
    // characters). Empty when the random source fails.
    static std::string generate(std::string_view alphabet, std::size_t length);
};

}  // namespace vexel
