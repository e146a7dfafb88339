// SPDX-License-Identifier: MIT
#include "gui/SettingsCommand.h"

#include "base/SettingsFile.h"
#include "core/settings/EngineSettings.h"
#include "core/settings/TrackerListFetcher.h"
#include "gui/ConfigDialog.h"
#include "platform/SleepInhibitor.h"

namespace vexel {

SettingsCommand::SettingsCommand(SettingsContext context) : m_context(std::move(context)) {}

bool SettingsCommand::openSettings() {
    SettingsContext& context = m_context;
    const auto live = EngineSettings::read(context.rpc);
    if (!live) {
        return false;
    }
    ConfigDialog dialog(context.iniPath, context.integration, context.prompt, context.parent);
    const SettingsFile settings(context.iniPath);
    dialog.setTrackerSource(TrackerListFetcher::listUrl(settings.readText(
                                TrackerListFetcher::kHostKey, TrackerListFetcher::kDefaultHost)),
                            context.trackerCaFile);
    if (context.engines != nullptr) {
        dialog.showEngines(*context.engines);
    }
    ConfigValues& values = dialog.values();
    values = *live;
    values.secretText = context.rpcSecret;
    values.autoShutdown = context.autoShutdown.load();
    values.upnpStatus = context.upnpStatus;
    values.preventSleep = context.preventSleep;
    const bool wasPreventingSleep = context.preventSleep;
    if (dialog.exec() != ConfigDialog::kAccepted) {
        return false;
    }
    EngineSettings::send(context.rpc, values);
    context.autoShutdown = values.autoShutdown;
    EngineSettings::storeSecret(context.confPath, context.developerMode, values.secretText);
    context.preventSleep = values.preventSleep;
    settings.writeInt("ispreventsystemsleep", values.preventSleep ? 1 : 0);
    applySleepPrevention(wasPreventingSleep, values.preventSleep, context.inhibitor);
    return true;
}

}  // namespace vexel
