// SPDX-License-Identifier: MIT
#include "gui/SettingsCommand.h"

#include "core/settings/DesktopPreferenceStore.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "gui/ConfigDialog.h"

namespace vexel {

// Fills one set of preferences from the engine, the running secret and the desktop, then runs the
// settings dialog over it; the engine is read first, and its failure ends the command before the
// other two are loaded.
SettingsCommand::SettingsCommand(SettingsContext context) : m_context(std::move(context)) {}

bool SettingsCommand::openSettings() {
    SettingsContext& context = m_context;
    if (!context.engine.read(context.preferences)) {
        return false;
    }
    context.preferences.reload(Preference::RpcSecret, context.rpcSecret);
    context.desktop.read(context.preferences);
    // Outlives the dialog, which stops it as it goes.
    TrackerListDownload trackerDownload(context.trackerCaFile);
    ConfigDialog dialog(context.preferences, trackerDownload, context.prompt, context.parent);
    dialog.setUpnpStatus(context.upnpStatus);
    dialog.setLogFolder(context.logFolder);
    dialog.setFolderPlaces(context.downloadDir, context.home);
    if (context.engines != nullptr) {
        dialog.showEngines(*context.engines);
    }
    // Blocks until the dialog closes, so the local tracker download and the context's references
    // need to last only that long.
    return dialog.exec() == ConfigDialog::kAccepted;
}

}  // namespace vexel
