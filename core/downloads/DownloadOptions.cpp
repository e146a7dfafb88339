// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadOptions.h"
#include <algorithm>
#include <array>
#include <string_view>

namespace vexel {

namespace {

// Longer names are refused by the file systems users save to.
constexpr std::size_t kMaxFileNameBytes = 255;

// The cast to unsigned char matters: where char is signed, UTF-8 bytes from 0x80 up would be
// negative, fall below 0x20 and be refused. Tab and newline count as control characters too.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::optional<std::string> checkFileName(const std::string& name) {
    // An empty name is valid: engineOptions then leaves out "out" and the engine picks the name.
    if (name.empty()) {
        return std::nullopt;
    }
    // The limit counts bytes, not letters: 255 bytes pass and 256 do not, and a non-ASCII letter
    // takes two to four in UTF-8.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.size() > kMaxFileNameBytes || hasControlCharacter(name)) {
        return "The file name must be a plain name, not a path.";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> checkDownloadOptions(const DownloadOptions& options) {
    // An empty folder passes as the default. The emptiness test must stay first, since front() on
    // an empty string is undefined.
    if (!options.folder.empty() &&
        (options.folder.front() != '/' || hasControlCharacter(options.folder))) {
        return "The save folder must be a full path.";
    }
    if (auto wrong = checkFileName(options.fileName)) {
        return wrong;
    }
    for (const std::string* header : {&options.referer, &options.userAgent, &options.cookie}) {
        if (hasControlCharacter(*header)) {
            return "A request header holds a line break or a control character.";
        }
    }
    // Zero passes although the message starts at 1, because it stands for the default and is not
    // sent. -1 and 17 are refused.
    if (options.connectionsPerServer < 0 ||
        options.connectionsPerServer > kMaxConnectionsPerServer) {
        return "Connections per server must be between 1 and 16.";
    }
    return std::nullopt;
}

nlohmann::json engineOptions(const DownloadOptions& options) {
    nlohmann::json object = nlohmann::json::object();
    const std::array<std::pair<const char*, const std::string*>, 4> texts = {{
        {"dir", &options.folder},
        {"out", &options.fileName},
        {"referer", &options.referer},
        {"user-agent", &options.userAgent},
    }};
    for (const auto& [name, value] : texts) {
        if (!value->empty()) {
            object[name] = *value;
        }
    }
    // The cookie goes into the general header list, while referer and user agent have options of
    // their own. A value of "a=1" becomes ["Cookie: a=1"].
    if (!options.cookie.empty()) {
        object["header"] = nlohmann::json::array({"Cookie: " + options.cookie});
    }
    if (options.connectionsPerServer > 0) {
        object["max-connection-per-server"] = std::to_string(options.connectionsPerServer);
    }
    return object;
}

// All or nothing: one unknown member or one that is not a string drops the whole record. Only
// member names and types are tested here; what the texts hold is left to checkDownloadOptions.
std::optional<DownloadOptions> optionsFromHandOver(const nlohmann::json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    DownloadOptions options;
    // The pointers lead into the local `options`, so storing through one in the loop fills the
    // result.
    const std::array<std::pair<const char*, std::string*>, 4> members = {{
        {"referer", &options.referer},
        {"cookie", &options.cookie},
        {"userAgent", &options.userAgent},
        {"fileName", &options.fileName},
    }};
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
        // The link is no part of DownloadOptions, so it is passed over whatever its type instead
        // of counting as unknown.
        if (key == "url") {
            continue;
        }
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&](const auto& each) { return key == each.first; });
        if (member == members.end() || !value.is_string()) {
            return std::nullopt;
        }
        *member->second = value.get<std::string>();
    }
    return options;
}

}  // namespace vexel
