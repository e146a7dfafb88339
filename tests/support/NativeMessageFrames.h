// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexel::test {

// Native messaging's framing: a 32-bit length in the machine's byte order,
// then the JSON text.
inline std::string frame(const std::string& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes + message;
}

// The messages of the frames in `bytes`, which must end with a whole frame.
inline std::vector<std::string> framesIn(const std::string& bytes) {
    std::vector<std::string> messages;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, sizeof length);
        messages.push_back(bytes.substr(at + 4, length));
        at += 4 + length;
    }
    EXPECT_EQ(at, bytes.size());
    return messages;
}

}  // namespace vexel::test
