// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/Preference.h"

namespace vexel {

class PreferenceStore;

// The one model of the user's preferences: a table of every key with its
// kind, its default and where it is held. Values of the Settings file are read
// once, when the model is made, and kept; every change is written through the
// model and then announced to its observers with the keys whose value changed.
// Values held by the desktop or the engine are learned from them (reload) and
// written through their stores. User-interface thread only; observers run on
// the thread that made the change.
class Preferences {
public:
    using Observer = std::function<void(const PreferenceSet& changed)>;

    // The table, in the order of Preference.
    static const std::array<PreferenceItem, kPreferenceCount>& items();
    static const PreferenceItem& item(Preference key);

    // Reads every Settings-file value from `iniPath`, the default where a key
    // is missing, as SettingsFile reads them.
    explicit Preferences(std::string iniPath);

    const PreferenceValue& value(Preference key) const;
    bool flag(Preference key) const;
    int number(Preference key) const;
    const std::string& text(Preference key) const;

    // Takes a value as read where it is held (the desktop's state, the
    // engine's live options): nothing is written and no observer hears of it.
    void reload(Preference key, PreferenceValue value);
    // Writes every edit where its value is held, in order, changed or not (a
    // Settings-file key is written, a store is handed the value); then tells
    // the observers once which keys now hold another value. An edit of another
    // kind than the key's default is ignored. Returns the changed keys.
    PreferenceSet change(const PreferenceEdits& edits);

    // `store` outlives the model, or is set back to nullptr before it goes.
    void setStore(PreferenceHome home, PreferenceStore* store);
    void observe(Observer observer);

private:
    void write(const PreferenceItem& entry, const PreferenceValue& value) const;

    std::string m_iniPath;
    std::array<PreferenceValue, kPreferenceCount> m_values;
    PreferenceStore* m_desktopStore = nullptr;
    PreferenceStore* m_engineStore = nullptr;
    std::vector<Observer> m_observers;
};

}  // namespace vexel
