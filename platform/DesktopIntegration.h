// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Starting with the user's session, opening .torrent files and magnet links
// with the program, and taking links from the browser extension. Each check
// reads the system's state again; the changes report their own failures to the
// user and the log.
class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;

    // True when autostart runs this copy of the program.
    virtual bool isAutostart() = 0;
    virtual bool enableAutostart() = 0;
    virtual bool disableAutostart() = 0;
    // True when .torrent files open with this copy's forwarder.
    virtual bool isTorrentAssociated() = 0;
    virtual void associateTorrentFiles() = 0;
    virtual void dissociateTorrentFiles() = 0;
    // True when magnet links open with this copy's forwarder. Switching it off
    // gives the links back to the handler that had them before.
    virtual bool isMagnetAssociated() = 0;
    virtual void associateMagnetLinks() = 0;
    virtual void dissociateMagnetLinks() = 0;
    // True when the browsers' native-messaging host manifests run this
    // copy's forwarder, so the browser extension can hand links over.
    virtual bool checkBrowserIntegration() = 0;
    virtual void enableBrowserIntegration() = 0;
    virtual void disableBrowserIntegration() = 0;
};

}  // namespace vexel
