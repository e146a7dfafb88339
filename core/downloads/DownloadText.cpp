// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadText.h"
#include <charconv>
#include <initializer_list>
#include <utility>

#include "base/Translator.h"

namespace vexel {

namespace {

// The highest error code the engine documents.
constexpr int kLastErrorCode = 32;

// Pads the smaller unit of a time: 5 gives "05", 12 stays "12".
std::string twoDigits(std::uint64_t value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// The text for `key` with each "{name}" replaced by its value.
std::string filled(const std::string& key,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
    std::string text = translate(key);
    for (const auto& [name, value] : values) {
        const std::string mark = std::string("{") + name + "}";
        const std::size_t at = text.find(mark);
        // A translation may leave a mark out; its value is then not shown.
        if (at != std::string::npos) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

}  // namespace

std::string DownloadText::timeLeft(std::optional<std::uint64_t> seconds) {
    if (!seconds) {
        return translate("downloads_eta_unknown");
    }
    // Each range shows its two largest units and drops the rest. 245 s gives 4 min 05 s; 7800 s
    // gives 2 h and 7800 / 60 % 60 = 10 min; 273600 s gives 3 d 04 h.
    const std::uint64_t s = *seconds;
    if (s < 60) {
        return filled("downloads_eta_seconds", {{"s", std::to_string(s)}});
    }
    if (s < 3600) {
        return filled("downloads_eta_minutes",
                      {{"m", std::to_string(s / 60)}, {"s", twoDigits(s % 60)}});
    }
    if (s < 24 * 3600) {
        return filled("downloads_eta_hours",
                      {{"h", std::to_string(s / 3600)}, {"m", twoDigits(s / 60 % 60)}});
    }
    return filled("downloads_eta_days",
                  {{"d", std::to_string(s / (24 * 3600))}, {"h", twoDigits(s / 3600 % 24)}});
}

// Translates the code when it is a whole number from 1 to kLastErrorCode, and otherwise hands back
// errorMessage unchanged, which may be empty.
std::string DownloadText::error(const std::string& errorCode, const std::string& errorMessage) {
    int code = 0;
    const auto [end, failed] =
        std::from_chars(errorCode.data(), errorCode.data() + errorCode.size(), code);
    // from_chars stops at the first character that is no digit and still reports success, so `end`
    // must be checked as well: "3x" would otherwise pass as 3. An empty code fails with an error.
    if (failed != std::errc() || end != errorCode.data() + errorCode.size() || code < 1 ||
        code > kLastErrorCode) {
        return errorMessage;
    }
    // The key is built from the parsed number, not the text, so "03" and "3" find the same line.
    const std::string key = "downloads_error_" + std::to_string(code);
    std::string text = translate(key);
    // A language file without the line still has the engine's own words.
    if (text.starts_with("No Translation:")) {
        return errorMessage;
    }
    return text;
}

}  // namespace vexel
