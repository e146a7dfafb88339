// SPDX-License-Identifier: MIT
#include "core/settings/DesktopPreferenceStore.h"

#include "core/settings/Preferences.h"
#include "platform/DesktopIntegration.h"

namespace vexel {

namespace {

// Switches on or off only when the desktop is not already as wanted.
template <typename Enable, typename Disable>
void switchTo(bool wanted, bool current, Enable enable, Disable disable) {
    // Equal states match neither branch, so true with true, or false with false, calls nothing.
    if (wanted && !current) {
        enable();
    } else if (!wanted && current) {
        disable();
    }
}

}  // namespace

DesktopPreferenceStore::DesktopPreferenceStore(DesktopIntegration& integration)
    : m_integration(integration) {}

// Values go in through reload(), which neither calls a store nor notifies observers, so reading
// the desktop can't switch anything on it.
void DesktopPreferenceStore::read(Preferences& preferences) {
    preferences.reload(Preference::Autostart, m_integration.isAutostart());
    preferences.reload(Preference::TorrentAssociation, m_integration.isTorrentAssociated());
    preferences.reload(Preference::MagnetAssociation, m_integration.isMagnetAssociated());
    preferences.reload(Preference::BrowserIntegration, m_integration.checkBrowserIntegration());
}

void DesktopPreferenceStore::write(Preference key, const PreferenceValue& value) {
    // get_if gives null for a number or a text, and such a value is dropped before the desktop is
    // asked anything.
    const auto* wanted = std::get_if<bool>(&value);
    if (wanted == nullptr) {
        return;
    }
    DesktopIntegration& desktop = m_integration;
    switch (key) {
        case Preference::Autostart:
            // The state is asked of the desktop here and not taken from the model, which may be
            // older: if autostart was turned off elsewhere since the last read(), writing true
            // still enables it.
            switchTo(
                *wanted, desktop.isAutostart(), [&] { desktop.enableAutostart(); },
                [&] { desktop.disableAutostart(); });
            return;
        case Preference::TorrentAssociation:
            switchTo(
                *wanted, desktop.isTorrentAssociated(), [&] { desktop.associateTorrentFiles(); },
                [&] { desktop.dissociateTorrentFiles(); });
            return;
        case Preference::MagnetAssociation:
            switchTo(
                *wanted, desktop.isMagnetAssociated(), [&] { desktop.associateMagnetLinks(); },
                [&] { desktop.dissociateMagnetLinks(); });
            return;
        case Preference::BrowserIntegration:
            switchTo(
                *wanted, desktop.checkBrowserIntegration(),
                [&] { desktop.enableBrowserIntegration(); },
                [&] { desktop.disableBrowserIntegration(); });
            return;
        // The cases above are the keys that the Preferences table homes on the desktop; a key from
        // another home has no effect here.
        default:
            return;
    }
}

}  // namespace vexel
