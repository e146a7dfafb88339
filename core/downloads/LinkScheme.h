// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Which links the engine fetches by themselves, however they arrive (handed
// over, copied). Header-only, so the forwarder has it with the hand-over
// record without linking anything of the main program.
namespace vexel {

// The longest link the engine is handed, in bytes; a magnet link with many
// trackers runs long. A longer text is no link.
constexpr std::uint32_t kMaxLinkBytes = 20479;

// True when `link` starts with a scheme the engine downloads (http, https,
// ftp, sftp, magnet), in any case of ASCII letters.
inline bool hasLinkScheme(std::string_view link) {
    constexpr std::array<std::string_view, 5> kSchemes = {"http://", "https://", "ftp://",
                                                          "sftp://", "magnet:"};
    for (const std::string_view scheme : kSchemes) {
        if (link.size() < scheme.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i) {
            const char c = link[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == scheme[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

}  // namespace vexel
