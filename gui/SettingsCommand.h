// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>

class QWidget;

namespace vexel {

class EngineProfileStore;

class DesktopIntegration;
class RpcClient;
class SleepInhibitor;
class UserPrompt;

// What the settings command reads and changes; the controller's state.
struct SettingsContext {
    RpcClient& rpc;
    DesktopIntegration& integration;
    SleepInhibitor& inhibitor;
    UserPrompt& prompt;
    std::string iniPath;
    std::string confPath;
    // The secret the engine was started with.
    std::string rpcSecret;
    bool developerMode = false;
    int upnpStatus = 0;
    // Written here, read by the status poll on the worker thread.
    std::atomic<bool>& autoShutdown;
    bool& preventSleep;
    QWidget* parent = nullptr;
    // Certificate authorities for the tracker-list fetch; the system's when empty.
    std::string trackerCaFile;
    // The engines the user keeps; without it the dialog has no engine list.
    EngineProfileStore* engines = nullptr;
};

// The settings command: the engine's live options into the settings dialog,
// and on Confirm the limits and tracker list into the engine, the secret into
// the engine configuration file for the next start, automatic shutdown and
// sleep prevention switched. User-interface thread; the engine requests block it.
class SettingsCommand {
public:
    explicit SettingsCommand(SettingsContext context);

    // False when the engine did not answer (no dialog) or the dialog was not
    // confirmed (nothing changed).
    bool openSettings();

private:
    SettingsContext m_context;
};

}  // namespace vexel
