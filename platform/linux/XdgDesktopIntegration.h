// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopIntegration.h"
#include "platform/linux/BrowserHostManifests.h"

namespace vexel {

class UserPrompt;

// Autostart and the .torrent and magnet associations the freedesktop.org way:
// "$XDG_CONFIG_HOME/autostart/vexel.desktop" runs the program with " -auto"
// (switched off with Hidden=true), and "vexel-open.desktop" in
// "$XDG_DATA_HOME/applications" opens .torrent files and magnet links with the
// forwarder, made the default in "$XDG_CONFIG_HOME/mimeapps.list". The entry's
// MimeType lists the types switched on, and it is removed with the last one;
// it also keeps the magnet handler it took over (kPreviousMagnetKey), which
// gets the links back when the association is switched off. The browsers'
// native-messaging host manifests (BrowserHostManifests) run the forwarder.
// Failures are shown and logged with the errno value. User-interface thread
// only.
class XdgDesktopIntegration : public DesktopIntegration {
public:
    static constexpr const char* kAutostartFile = "vexel.desktop";
    static constexpr const char* kHandlerFile = "vexel-open.desktop";
    static constexpr const char* kTorrentType = "application/x-bittorrent";
    static constexpr const char* kMagnetType = "x-scheme-handler/magnet";
    static constexpr const char* kPreviousMagnetKey = "X-Vexel-Previous-Magnet-Handler";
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
    bool isTorrentAssociated() override;
    void associateTorrentFiles() override;
    void dissociateTorrentFiles() override;
    bool isMagnetAssociated() override;
    void associateMagnetLinks() override;
    void dissociateMagnetLinks() override;
    bool checkBrowserIntegration() override;
    void enableBrowserIntegration() override;
    void disableBrowserIntegration() override;

    std::string autostartPath() const;
    std::string handlerPath() const;
    std::string mimeAppsPath() const;
    // The Exec= value of the handler: the forwarder and the files or links
    // (%U: launchers pass files as file:// URIs, links as they are).
    std::string openCommand() const;

private:
    void showError(const char* textKey);
    BrowserHostManifests hostManifests() const;
    void reportManifestError(const char* where, int error);
    std::string autostartEntry(bool hidden) const;
    std::string handlerEntry(const std::vector<std::string>& types,
                             const std::optional<std::string>& previousMagnet) const;
    // `caller` is the step's name in log lines ("checkFileRelation", ...):
    // people grep the log for these labels, so they stay as they are.
    bool isAssociated(const char* type, const char* caller);
    void associate(const char* type);
    void dissociate(const char* type, const char* caller);

    std::string m_exePath;
    UserPrompt& m_prompt;
};

}  // namespace vexel
