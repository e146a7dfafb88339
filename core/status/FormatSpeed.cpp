// SPDX-License-Identifier: MIT
#include "core/status/FormatSpeed.h"
#include <cstdio>

namespace vexel {

namespace {

// Turns a byte rate into a short text by climbing from B/s to GB/s and taking the first range that
// fits. Decimals shrink as the number grows: 1536 gives "1.50KB/s", 102400 gives " 100KB/s".
constexpr double kPerUnit = 0.0009765625;  // 1/1024

// The format must hold exactly one conversion, and it must match Value; a text beyond 31
// characters would be cut.
template <typename Value>
std::string printed(const char* format, Value value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string FormatSpeed(std::uint64_t bytesPerSecond) {
    const unsigned long long a = bytesPerSecond;
    if (a <= 10) {
        return printed("  %lluB/s  ", a);
    }
    if (a <= 100) {
        return printed(" %lluB/s ", a);
    }
    if (a <= 1000) {
        return printed("%lluB/s", a);
    }
    // Each unit switches at 1000 of the smaller one, not at 1024, and the
    // thresholds look at the unrounded value.
    const double k = static_cast<double>(a) * kPerUnit;
    if (k < 10) {
        return printed("%.2fKB/s", k);
    }
    if (k < 100) {
        return printed("%.1fKB/s", k);
    }
    if (k < 1000) {
        return printed(" %.0fKB/s", k);
    }
    // A rate can enter this unit below 1: 1024000 bytes are 1000 KB, so m is 0.9765625 and the
    // text "0.98MB/s".
    const double m = k * kPerUnit;
    if (m < 10) {
        return printed("%.2fMB/s", m);
    }
    if (m < 100) {
        return printed("%.1fMB/s", m);
    }
    if (m < 1000) {
        return printed(" %.0fMB/s", m);
    }
    const double g = m * kPerUnit;
    if (g < 1024) {
        return printed("%.2fGB/s", g);
    }
    return {};
}

}  // namespace vexel
