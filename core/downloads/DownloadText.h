// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexel {

// The words the downloads list shows for numbers and codes of the engine, in
// the user's language.
class DownloadText {
public:
    // "3 s", "4 min 05 s", "2 h 10 min", "3 d 04 h"; "∞" when unknown.
    static std::string timeLeft(std::optional<std::uint64_t> seconds);
    // A short sentence for one of the engine's error codes; the engine's own
    // message for a code Vexel has no words for.
    static std::string error(const std::string& errorCode, const std::string& errorMessage);
};

}  // namespace vexel
