// SPDX-License-Identifier: MIT
#include "core/settings/EnginePreferenceStore.h"

#include "core/settings/EngineSettings.h"
#include "core/settings/Preferences.h"

namespace vexel {

EnginePreferenceStore::EnginePreferenceStore(RpcClient& rpc, std::string confPath,
                                             const Preferences& preferences)
    : m_rpc(rpc), m_confPath(std::move(confPath)), m_preferences(preferences) {}

bool EnginePreferenceStore::read(Preferences& preferences) {
    const std::optional<EngineOptions> live = EngineSettings::read(m_rpc);
    if (!live) {
        return false;
    }
    preferences.reload(Preference::DownloadLimit, live->downloadLimit.value_or(""));
    preferences.reload(Preference::UploadLimit, live->uploadLimit.value_or(""));
    preferences.reload(Preference::Trackers, live->trackers.value_or(""));
    preferences.reload(Preference::Connections, live->connections.value_or(""));
    preferences.reload(Preference::Dht, EngineSettings::dhtEnabled(m_confPath, developerMode()));
    return true;
}

void EnginePreferenceStore::write(Preference key, const PreferenceValue& value) {
    if (key == Preference::Dht) {
        EngineSettings::storeDht(m_confPath, developerMode(), std::get<bool>(value));
        return;
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) {
        return;
    }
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

bool EnginePreferenceStore::developerMode() const {
    return m_preferences.flag(Preference::DeveloperMode);
}

}  // namespace vexel
