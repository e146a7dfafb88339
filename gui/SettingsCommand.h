// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QWidget;

namespace vexel {

class DesktopPreferenceStore;
class EnginePreferenceStore;
class EngineProfileStore;
class Preferences;
class UserPrompt;

// What the settings command reads and changes; the controller's state.
struct SettingsContext {
    Preferences& preferences;
    EnginePreferenceStore& engine;
    DesktopPreferenceStore& desktop;
    UserPrompt& prompt;
    // The secret the engine was started with.
    std::string rpcSecret;
    int upnpStatus = 0;
    QWidget* parent = nullptr;
    // Certificate authorities for the tracker-list fetch; the system's when empty.
    std::string trackerCaFile{};
    // The engines the user keeps; without it the dialog has no engine list.
    EngineProfileStore* engines = nullptr;
    // Where the logs are written; without it the dialog offers no button.
    std::string logFolder{};
    // What the categories' folders are shown from.
    std::string downloadDir{};
    std::string home{};
};

// The settings command: the engine's live options, the desktop's state and
// the secret the engine runs with into the preferences, then the settings
// dialog over them. Whatever Confirm changes is applied by the preferences'
// stores and observers. User-interface thread; the engine requests block it.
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
