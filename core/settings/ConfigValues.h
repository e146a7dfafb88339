// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vexel {

// The values the settings dialog shows and gives back, texts in UTF-8.
struct ConfigValues {
    // Limits in the dialog's form ("0", "128K", "1M"); nothing after Confirm
    // when the box held no item, and the engine's limit then stays.
    std::optional<std::string> downloadLimit;
    std::optional<std::string> uploadLimit;
    std::string secretText;
    std::string trackers;
    bool autostart = false;
    bool autoShutdown = false;
    bool popWindow = false;
    bool torrentAssociation = false;
    bool magnetAssociation = false;
    bool upnpEnabled = false;
    bool preventSleep = false;
    bool browserIntegration = false;
    bool watchClipboard = false;
    // Torrents and magnet links wait paused for the user's choice of files.
    bool chooseFiles = false;
    int upnpStatus = 0;
};

}  // namespace vexel
