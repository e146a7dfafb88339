// SPDX-License-Identifier: MIT
#include "core/settings/EnginePreferenceStore.h"

#include "core/downloads/DownloadSpeedLimits.h"
#include "core/settings/EngineSettings.h"
#include "core/settings/FormatLimit.h"
#include "core/settings/Preferences.h"

namespace vexel {

// Moves the engine-held preferences between the model and two places: the running engine, reached
// over RPC, and its configuration file. read() fills the model through reload(), which writes
// nothing back. write() goes the other way, offering a speed limit to the keeper from holdLimits()
// first and sending it to the engine only when it is not taken. The RPC client is held by
// reference, so it must outlive the store.
EnginePreferenceStore::EnginePreferenceStore(RpcClient& rpc, std::string confPath,
                                             const Preferences& preferences)
    : m_rpc(rpc), m_confPath(std::move(confPath)), m_preferences(preferences) {}

bool EnginePreferenceStore::read(Preferences& preferences) {
    const std::optional<EngineOptions> live = EngineSettings::read(m_rpc);
    // Leaving before the first reload() keeps the model's earlier values when the engine gives no
    // options.
    if (!live) {
        return false;
    }
    preferences.reload(Preference::DownloadLimit, live->downloadLimit.value_or(""));
    preferences.reload(Preference::UploadLimit, live->uploadLimit.value_or(""));
    // The engine runs with the second pair now: the user edits their own.
    if (const auto held = m_held ? m_held() : std::nullopt) {
        // These must follow the live limits above, which they overwrite. The held texts are engine
        // values, so "131072" is shown as "128K".
        preferences.reload(Preference::DownloadLimit, FormatLimit(held->first));
        preferences.reload(Preference::UploadLimit, FormatLimit(held->second));
    }
    preferences.reload(Preference::Trackers, live->trackers.value_or(""));
    preferences.reload(Preference::Connections, live->connections.value_or(""));
    preferences.reload(Preference::Dht, EngineSettings::dhtEnabled(m_confPath, developerMode()));
    return true;
}

void EnginePreferenceStore::write(Preference key, const PreferenceValue& value) {
    // DHT is a flag, so it has to be handled before the text check below, which would drop it.
    if (key == Preference::Dht) {
        EngineSettings::storeDht(m_confPath, developerMode(), std::get<bool>(value));
        return;
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) {
        return;
    }
    if (kept(key, *text)) {
        return;
    }
    // One field is filled for each call, so send() makes a single request and leaves the other
    // options alone.
    EngineOptions options;
    switch (key) {
        case Preference::DownloadLimit:
            options.downloadLimit = *text;
            break;
        case Preference::UploadLimit:
            options.uploadLimit = *text;
            break;
        case Preference::Trackers:
            options.trackers = *text;
            break;
        case Preference::Connections:
            options.connections = *text;
            break;
        case Preference::RpcSecret:
            EngineSettings::storeSecret(m_confPath, developerMode(), *text);
            return;
        default:
            return;
    }
    EngineSettings::send(m_rpc, options);
}

void EnginePreferenceStore::holdLimits(HeldLimits held, LimitKeeper keeper) {
    m_held = std::move(held);
    m_keeper = std::move(keeper);
}

bool EnginePreferenceStore::kept(Preference key, const std::string& value) const {
    const bool download = key == Preference::DownloadLimit;
    if (!m_keeper || (!download && key != Preference::UploadLimit)) {
        return false;
    }
    // Kept in the engine's own form, as it gave its limits.
    const std::optional<std::uint64_t> bytes = DownloadSpeedLimits::parse(value);
    // A text that does not parse is not offered to the keeper; the result is false and write()
    // sends it on as typed.
    return bytes && m_keeper(download, std::to_string(*bytes));
}

bool EnginePreferenceStore::developerMode() const {
    return m_preferences.flag(Preference::DeveloperMode);
}

}  // namespace vexel
