// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vexel {

// Every value the user chooses, wherever it is held.
enum class Preference {
    // Held in the Settings file.
    DeveloperMode,
    ShowFloatingWindow,
    StartFrontEnd,
    PreventSleep,
    Upnp,
    WatchClipboard,
    ChooseFiles,
    WindowTop,
    WindowLeft,
    DownloadFolder,
    TrackerHost,
    // "" follows the desktop; "en" or "zh" from the next start on.
    Language,
    // A notification for every finished and failed download.
    DownloadNotices,
    // 0 keeps the whole history.
    HistoryKeepDays,
    HistoryKeepEntries,
    // The BitTorrent and DHT listening ports; 0 lets the program choose.
    ListenPort,
    DhtListenPort,
    // The categories as CategoryList::toText writes them; "" is the
    // shipped list.
    Categories,
    // Downloads go to their category's folder.
    SortByCategory,
    // The queue's schedule and the speed plan, each as one text of
    // core/schedule; "" is off.
    QueueSchedule,
    SpeedPlan,
    // The second pair of limits, in the engine's units as DownloadLimit.
    LimitedDownload,
    LimitedUpload,
    // The limited pair turned on by hand.
    SpeedLimited,
    // Held by the desktop.
    Autostart,
    TorrentAssociation,
    MagnetAssociation,
    BrowserIntegration,
    // Held by the engine: its live options, and the secret in its
    // configuration file for the next start.
    DownloadLimit,
    UploadLimit,
    Trackers,
    Connections,
    RpcSecret,
    // DHT, in the configuration file for the next start.
    Dht,
    // Kept for this run only.
    AutoShutdown,
};

inline constexpr std::size_t kPreferenceCount =
    static_cast<std::size_t>(Preference::AutoShutdown) + 1;

// The lowest listening port a user may choose: those below need root.
inline constexpr int kFirstUserPort = 1024;

// A flag, a number or a text; each preference keeps the kind of its default.
using PreferenceValue = std::variant<bool, int, std::string>;
using PreferenceEdits = std::vector<std::pair<Preference, PreferenceValue>>;
using PreferenceSet = std::set<Preference>;

enum class PreferenceHome { SettingsFile, Desktop, Engine, Run };

struct PreferenceItem {
    Preference key;
    PreferenceHome home;
    // The key in the Settings file; nullptr for values held elsewhere.
    const char* storedName;
    PreferenceValue defaultValue;
};

}  // namespace vexel
