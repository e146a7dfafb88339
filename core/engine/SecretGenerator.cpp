// SPDX-License-Identifier: MIT
#include "core/engine/SecretGenerator.h"
#include <array>
#include <cerrno>
#include <cstdint>

#include <sys/random.h>

namespace vexel {

namespace {

bool fillRandom(std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::getrandom(buffer + done, size - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::string SecretGenerator::generate(std::string_view alphabet, std::size_t length) {
    if (alphabet.empty() || alphabet.size() > 256) {
        return {};
    }
    // Bytes at or above the largest multiple of the alphabet's size are drawn
    // again, so no character is more likely than another.
    const std::size_t limit = 256 - 256 % alphabet.size();
    std::string secret;
    std::array<std::uint8_t, 64> pool{};
    while (secret.size() < length) {
        if (!fillRandom(pool.data(), pool.size())) {
            return {};
        }
        for (const std::uint8_t byte : pool) {
            if (byte < limit && secret.size() < length) {
                secret += alphabet[byte % alphabet.size()];
            }
        }
    }
    return secret;
}

}  // namespace vexel
