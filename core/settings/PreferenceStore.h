// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/Preference.h"

namespace vexel {

// Where preferences that the Settings file does not hold are written: the
// desktop (autostart, associations) or the engine (its options). Preferences
// hands every edit of such a value to its store, in the order the editor gave
// them, changed or not, as the settings dialog has its values applied.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual void write(Preference key, const PreferenceValue& value) = 0;
};

}  // namespace vexel
