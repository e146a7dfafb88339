// SPDX-License-Identifier: MIT
#include "core/settings/EngineSettings.h"
#include <algorithm>

#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"
#include "core/settings/FormatLimit.h"

namespace vexel {

namespace {

// The option's text with every double quote removed. A string is taken as it
// is, not from its JSON form, so escapes in it stay what the engine holds.
std::string optionText(const nlohmann::json& options, const char* name) {
    // An option the engine did not list gives the empty text, the same as one that is listed as
    // empty.
    const auto member = options.find(name);
    if (member == options.end()) {
        return {};
    }
    std::string text = member->is_string() ? member->get<std::string>() : member->dump();
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

std::size_t utf16Units(const std::string& utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of the form 10xxxxxx continue a character and are skipped, so only lead bytes
        // count: C3 A9 gives 1 unit, F0 9F 98 80 gives 2.
        if ((byte & 0xC0) != 0x80) {
            // A four-byte sequence needs a surrogate pair.
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

}  // namespace

std::optional<EngineOptions> EngineSettings::read(RpcClient& rpc) {
    const nlohmann::json live = rpc.getGlobalOption();
    // Any reply other than a JSON object counts as no answer.
    if (!live.is_object()) {
        return std::nullopt;
    }
    EngineOptions options;
    options.downloadLimit = FormatLimit(optionText(live, "max-overall-download-limit"));
    options.uploadLimit = FormatLimit(optionText(live, "max-overall-upload-limit"));
    options.trackers = optionText(live, "bt-tracker");
    options.connections = optionText(live, "max-connection-per-server");
    // The 1 stands for the terminator: 51199 units are kept, 51200 are not. The list is then
    // emptied whole, never cut, and the option still has a value.
    if (utf16Units(*options.trackers) + 1 > kTrackersShownUnits) {
        options.trackers->clear();
    }
    return options;
}

void EngineSettings::send(RpcClient& rpc, const EngineOptions& options) {
    // The test is for a value, not for content: an option holding the empty text is sent, and only
    // an unset one is skipped.
    if (options.downloadLimit) {
        rpc.changeGlobalOption("max-overall-download-limit",
                               fitted(*options.downloadLimit, kDownloadLimitBuffer));
    }
    if (options.uploadLimit) {
        rpc.changeGlobalOption("max-overall-upload-limit",
                               fitted(*options.uploadLimit, kUploadLimitBuffer));
    }
    if (options.trackers) {
        rpc.changeGlobalOption("bt-tracker", fitted(*options.trackers, kTrackersBuffer));
    }
    if (options.connections) {
        rpc.changeGlobalOption("max-connection-per-server", *options.connections);
    }
}

bool EngineSettings::storeSecret(const std::string& confPath, bool developerMode,
                                 const std::string& secret) {
    return storeOptions(confPath, developerMode, {{"rpc-secret", fitted(secret, kSecretBuffer)}});
}

bool EngineSettings::dhtEnabled(const std::string& confPath, bool developerMode) {
    ConfStore conf(developerMode);
    conf.load(confPath);
    // Only enable-dht is looked at, although storeDht() writes enable-dht6 along with it. The
    // comparison is exact, so "FALSE" counts as on.
    return conf.get("enable-dht") != "false";
}

bool EngineSettings::storeDht(const std::string& confPath, bool developerMode, bool enabled) {
    const std::string value = enabled ? "true" : "false";
    return storeOptions(confPath, developerMode, {{"enable-dht", value}, {"enable-dht6", value}});
}

bool EngineSettings::storeOptions(
    const std::string& confPath, bool developerMode,
    std::initializer_list<std::pair<const char*, std::string>> options) {
    ConfStore conf(developerMode);
    // A file that cannot be read is not replaced by one holding only these.
    if (!conf.load(confPath)) {
        return false;
    }
    // Every option is set before the one save at the end, so a refused option returns with save()
    // not called and the pair of DHT options is not saved by halves.
    for (const auto& [name, value] : options) {
        if (!conf.set(name, value)) {
            return false;
        }
    }
    return conf.save(confPath) == 1;
}

std::string EngineSettings::fitted(const std::string& text, std::size_t bufferSize) {
    // Sizes are in bytes, not characters. With a buffer of 260, a text of 259 bytes passes
    // unchanged and one of 260 becomes empty; nothing is ever shortened.
    return text.size() + 1 > bufferSize ? std::string() : text;
}

}  // namespace vexel
