// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/DesktopIntegration.h"
#include "platform/linux/BrowserHostManifests.h"

namespace vexel {

class UserPrompt;

// Autostart and the .torrent association the freedesktop.org way:
// "$XDG_CONFIG_HOME/autostart/vexel.desktop" runs the program with " -auto"
// (switched off with Hidden=true), and "vexel-open.desktop" in
// "$XDG_DATA_HOME/applications" opens .torrent files with the forwarder, made
// the default in "$XDG_CONFIG_HOME/mimeapps.list". The browsers'
// native-messaging host manifests (BrowserHostManifests) run the forwarder. Failures are shown and
// logged with the errno value. User-interface thread only.
class XdgDesktopIntegration : public DesktopIntegration {
public:
    static constexpr const char* kAutostartFile = "vexel.desktop";
    static constexpr const char* kHandlerFile = "vexel-open.desktop";
    static constexpr const char* kTorrentType = "application/x-bittorrent";
    static constexpr const char* kIconFile = "VA_DavuZazevaru.png";

    // `exePath` is the running program's full path; the forwarder and the
    // icon are looked for beside it.
    XdgDesktopIntegration(std::string exePath, UserPrompt& prompt);

    // The command the autostart entry runs, or the empty text when there is
    // none or it is switched off.
    std::string readReg();
    bool isAutostart() override;
    bool enableAutostart() override;
    bool disableAutostart() override;
    bool checkFileRelation() override;
    void createFileRelation() override;
    void deleteFileRelation() override;
    bool checkBrowserIntegration() override;
    void enableBrowserIntegration() override;
    void disableBrowserIntegration() override;

    std::string autostartPath() const;
    std::string handlerPath() const;
    std::string mimeAppsPath() const;
    // The Exec= value of the .torrent handler: the forwarder and the file.
    std::string openCommand() const;

private:
    void showError(const char* textKey);
    BrowserHostManifests hostManifests() const;
    void reportManifestError(const char* where, int error);
    std::string autostartEntry(bool hidden) const;
    std::string handlerEntry() const;

    std::string m_exePath;
    UserPrompt& m_prompt;
};

}  // namespace vexel
