// SPDX-License-Identifier: MIT
#pragma once

#include <string>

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

    // The running engine's limits and tracker list into the model; false when
    // the engine does not answer.
    bool read(Preferences& preferences);
    void write(Preference key, const PreferenceValue& value) override;

private:
    bool developerMode() const;

    RpcClient& m_rpc;
    std::string m_confPath;
    const Preferences& m_preferences;
};

}  // namespace vexel
