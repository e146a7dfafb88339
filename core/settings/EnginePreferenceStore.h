// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/settings/PreferenceStore.h"

namespace vexel {

class Preferences;
class RpcClient;

// The preferences the engine holds: the two limits and the tracker list, sent
// to the running engine as they are written, and the secret, stored in the
// engine configuration file for the next start, as is the DHT switch.
class EnginePreferenceStore : public PreferenceStore {
public:
    // `preferences` tells the developer mode the configuration file is
    // written in; it outlives the store.
    EnginePreferenceStore(RpcClient& rpc, std::string confPath, const Preferences& preferences);

    // The user's own limits while a second pair replaces them in the
    // engine, as the engine's option values; nothing while they hold.
    using HeldLimits = std::function<std::optional<std::pair<std::string, std::string>>()>;
    // Takes a new value of the user's own limit (download, else upload)
    // while the second pair holds; false when the engine is to get it.
    using LimitKeeper = std::function<bool(bool download, const std::string& value)>;

    // The running engine's limits and tracker list into the model; false when
    // the engine does not answer. The user's own limits where they are held.
    bool read(Preferences& preferences);
    // Set before the first read or write.
    void holdLimits(HeldLimits held, LimitKeeper keeper);
    void write(Preference key, const PreferenceValue& value) override;

private:
    bool developerMode() const;
    // True when the limit went to the keeper instead of the engine.
    bool kept(Preference key, const std::string& value) const;

    RpcClient& m_rpc;
    std::string m_confPath;
    const Preferences& m_preferences;
    HeldLimits m_held;
    LimitKeeper m_keeper;
};

}  // namespace vexel
