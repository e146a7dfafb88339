// SPDX-License-Identifier: MIT
// Engine speed limits: any text gives "0", "<n>K" or "<n>M", and the figure of
// a limit in range brackets the number it came from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings/FormatLimit.h"

namespace {

constexpr long long kKiB = 1024;
constexpr long long kMiB = 1024 * 1024;
constexpr long long kGiB = 1024 * 1024 * 1024;

// The figure of "<n>K" / "<n>M"; aborts on any other shape.
long long figureOf(const std::string& text, char unit) {
    if (text.size() < 2 || text.size() > 12 || text.back() != unit) {
        std::abort();
    }
    const std::size_t first = text[0] == '-' && unit == 'K' ? 1 : 0;
    if (first + 1 == text.size()) {
        std::abort();
    }
    for (std::size_t i = first; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            std::abort();
        }
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

void checkShape(const std::string& limit) {
    if (limit.empty()) {
        std::abort();
    }
    if (limit == "0") {
        return;
    }
    if (limit.back() == 'K') {
        const long long kib = figureOf(limit, 'K');
        if (kib >= 1024 || kib < INT32_MIN / kKiB) {
            std::abort();
        }
        return;
    }
    const long long mib = figureOf(limit, 'M');
    if (mib < 1 || mib >= 1024) {
        std::abort();
    }
}

// A limit from 1 byte to below 1 GiB a second falls inside the unit it names.
void checkBrackets(long long bytes) {
    const std::string limit = vexel::FormatLimit(std::to_string(bytes));
    checkShape(limit);
    if (limit.back() == 'K') {
        const long long kib = figureOf(limit, 'K');
        if (bytes < kib * kKiB || bytes >= (kib + 1) * kKiB || bytes >= kMiB) {
            std::abort();
        }
        return;
    }
    const long long mib = figureOf(limit, 'M');
    if (bytes < mib * kMiB || bytes >= (mib + 1) * kMiB) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkShape(vexel::FormatLimit(std::string(reinterpret_cast<const char*>(data), size)));
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
    checkBrackets(1 + static_cast<long long>(raw % (kGiB - 1)));
    if (vexel::FormatLimit(std::to_string(kGiB + raw)) != "0") {
        std::abort();
    }
    return 0;
}
