// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The hand-over between `vexel-open` and the running main program, shared by
// both sides. Only constants and trivial encoders live here, so the forwarder
// can include it without linking anything of the main program.
//
// The main program listens on a Unix stream socket named kHandOverSocketName in
// its runtime folder. One connection carries one record:
//
//   4 bytes   the length N of the path, unsigned, big-endian (network order)
//   N bytes   the path, UTF-8, no terminating zero
//
// after which the sender shuts down its writing side. The receiver answers with
// one byte, kHandOverAccepted or kHandOverRefused, and closes. A record is
// refused when N is 0 or more than kHandOverMaxPathBytes, when the path holds a
// zero byte, when fewer or more bytes than announced arrive, or when the sender
// is another user. A refused record is dropped whole: no part of it is ever
// taken as a path.
//
// A record of a kind of its own sets the top bit of the length word; its first
// byte names the kind, the rest is its text:
//
//   4 bytes   kHandOverKindFlag | N, big-endian
//   N bytes   the kind (one byte), then the text
//
// Kind Path carries a path as above; kind ShowWindow carries no text and asks
// the running program to show and raise its window; kind Link carries a URL of
// a scheme the engine downloads (http, https, ftp, sftp, magnet), up to
// kHandOverMaxLinkBytes; kind Download carries a JSON object with the link as
// "url" and, as strings, what the browser knew of it ("referer", "cookie",
// "userAgent", "fileName"), up to kHandOverMaxDownloadBytes. An unknown kind is
// refused, so a newer sender learns that this receiver cannot take it.
namespace vexel {

constexpr std::string_view kHandOverSocketName = "handover.sock";
constexpr std::size_t kHandOverLengthBytes = 4;
// The longest path the system can open: PATH_MAX counts the terminating zero,
// which the record does not carry, so 4095 bytes pass and 4096 are refused.
constexpr std::uint32_t kHandOverMaxPathBytes = 4095;
static_assert(kHandOverMaxPathBytes + 1 == PATH_MAX);
// The longest link the engine is handed (kMaxLinkBytes of
// core/downloads/DownloadLink.h); a magnet link with many trackers runs long.
constexpr std::uint32_t kHandOverMaxLinkBytes = 20479;
// Cookies make a browser's download long; the browser's own message limit.
constexpr std::uint32_t kHandOverMaxDownloadBytes = 1024 * 1024;
constexpr std::uint32_t kHandOverKindFlag = 0x80000000u;
constexpr char kHandOverAccepted = 1;
constexpr char kHandOverRefused = 0;

enum class HandOverKind : unsigned char { Path = 1, ShowWindow = 2, Link = 3, Download = 4 };

inline std::array<char, kHandOverLengthBytes> encodeHandOverLength(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
            static_cast<char>(length >> 8), static_cast<char>(length)};
}

// True when `link` starts with a scheme a Link record may carry, in any case of
// ASCII letters. The sender sorts its arguments by it; the receiver refuses
// anything else, so no other program can slip a scheme past it.
inline bool isHandOverLink(std::string_view link) {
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

inline std::uint32_t decodeHandOverLength(const char* bytes) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kHandOverLengthBytes; ++i) {
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return length;
}

}  // namespace vexel
