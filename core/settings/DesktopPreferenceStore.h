// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/PreferenceStore.h"

namespace vexel {

class DesktopIntegration;
class Preferences;

// The preferences the desktop holds: autostart, the .torrent and magnet
// associations and the browser integration. A written value is compared with
// the desktop's state at that moment and switched only where they differ.
class DesktopPreferenceStore : public PreferenceStore {
public:
    explicit DesktopPreferenceStore(DesktopIntegration& integration);

    // The desktop's state into the model, as it is now.
    void read(Preferences& preferences);
    void write(Preference key, const PreferenceValue& value) override;

private:
    DesktopIntegration& m_integration;
};

}  // namespace vexel
