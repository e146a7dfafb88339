// SPDX-License-Identifier: MIT
#include "core/settings/FormatLimit.h"
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vexel {

namespace {

// Leading white space, a sign and digits, as a signed 32-bit number; values
// beyond its range stop at its ends.
int leadingInt(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string FormatLimit(const std::string& engineLimit) {
    const int bytes = leadingInt(engineLimit);
    if (bytes == 0) {
        return "0";
    }
    const int kib = bytes / 1024;
    if (kib < 1024) {
        return std::to_string(kib) + "K";
    }
    if (kib < 1048576) {
        return std::to_string(kib / 1024) + "M";
    }
    return "0";
}

}  // namespace vexel
