// SPDX-License-Identifier: MIT
#include "core/settings/Preferences.h"

#include "base/Logger.h"
#include "base/SettingsFile.h"
#include "core/settings/PreferenceStore.h"
#include "core/settings/TrackerListFetcher.h"

namespace vexel {

namespace {

using Home = PreferenceHome;

// The enumerators number from 0 without gaps, so a key is its own place in the table and in the
// values. AutoShutdown has to stay last, because kPreferenceCount is taken from it; a key added
// after it would index past the end of both.
std::size_t indexOf(Preference key) {
    return static_cast<std::size_t>(key);
}

// Flags are stored as 1 and 0 and read as any number other than 0.
PreferenceValue readStored(const SettingsFile& settings, const PreferenceItem& entry) {
    // The kind of the default picks the way of reading, and the default itself is the fallback
    // passed along. A flag with default true passes 1, and a stored 2 reads as true.
    if (const auto* flag = std::get_if<bool>(&entry.defaultValue)) {
        return settings.readInt(entry.storedName, *flag ? 1 : 0) != 0;
    }
    if (const auto* number = std::get_if<int>(&entry.defaultValue)) {
        return settings.readInt(entry.storedName, *number);
    }
    return settings.readText(entry.storedName, std::get<std::string>(entry.defaultValue));
}

// The counterpart of readStored(), chosen by the kind of the value itself. change() lets through
// only values of the default's kind, so both take the same path for a given preference.
bool writeStored(const SettingsFile& settings, const char* name, const PreferenceValue& value) {
    if (const auto* flag = std::get_if<bool>(&value)) {
        return settings.writeInt(name, *flag ? 1 : 0);
    }
    if (const auto* number = std::get_if<int>(&value)) {
        return settings.writeInt(name, *number);
    }
    return settings.writeText(name, std::get<std::string>(value));
}

}  // namespace

// Rows must stand in the order of the enum, since item() indexes by key and does not compare the
// row's own key: two swapped rows would exchange their homes, stored names and defaults without an
// error. A row left out at the end would still compile, as a blank entry with the first key and no
// stored name. Text defaults are spelled as std::string because a bare literal could select bool
// under older variant rules.
const std::array<PreferenceItem, kPreferenceCount>& Preferences::items() {
    // The stored names are the Settings file's format: a file written by any
    // version of the program reads the same.
    static const std::array<PreferenceItem, kPreferenceCount> table{{
        {Preference::DeveloperMode, Home::SettingsFile, "developerMode", false},
        {Preference::ShowFloatingWindow, Home::SettingsFile, "isshowwidget", true},
        {Preference::StartFrontEnd, Home::SettingsFile, "isstartariang", true},
        {Preference::PreventSleep, Home::SettingsFile, "ispreventsystemsleep", false},
        {Preference::Upnp, Home::SettingsFile, "upnp", true},
        {Preference::WatchClipboard, Home::SettingsFile, "iswatchclipboard", false},
        {Preference::ChooseFiles, Home::SettingsFile, "choosefiles", false},
        {Preference::WindowTop, Home::SettingsFile, "windowtop", -1},
        {Preference::WindowLeft, Home::SettingsFile, "windowleft", -1},
        {Preference::DownloadFolder, Home::SettingsFile, "dir", std::string()},
        {Preference::TrackerHost, Home::SettingsFile, TrackerListFetcher::kHostKey,
         std::string(TrackerListFetcher::kDefaultHost)},
        {Preference::Language, Home::SettingsFile, "language", std::string()},
        {Preference::DownloadNotices, Home::SettingsFile, "downloadnotices", true},
        {Preference::HistoryKeepDays, Home::SettingsFile, "historykeepdays", 0},
        {Preference::HistoryKeepEntries, Home::SettingsFile, "historykeepentries", 0},
        {Preference::ListenPort, Home::SettingsFile, "listenport", 0},
        {Preference::DhtListenPort, Home::SettingsFile, "dhtlistenport", 0},
        {Preference::Categories, Home::SettingsFile, "categories", std::string()},
        {Preference::SortByCategory, Home::SettingsFile, "sortbycategory", false},
        {Preference::QueueSchedule, Home::SettingsFile, "queueschedule", std::string()},
        {Preference::SpeedPlan, Home::SettingsFile, "speedplan", std::string()},
        {Preference::LimitedDownload, Home::SettingsFile, "limiteddownload", std::string("1M")},
        {Preference::LimitedUpload, Home::SettingsFile, "limitedupload", std::string("256K")},
        {Preference::SpeedLimited, Home::SettingsFile, "speedlimited", false},
        {Preference::Autostart, Home::Desktop, nullptr, false},
        {Preference::TorrentAssociation, Home::Desktop, nullptr, false},
        {Preference::MagnetAssociation, Home::Desktop, nullptr, false},
        {Preference::BrowserIntegration, Home::Desktop, nullptr, false},
        {Preference::DownloadLimit, Home::Engine, nullptr, std::string()},
        {Preference::UploadLimit, Home::Engine, nullptr, std::string()},
        {Preference::Trackers, Home::Engine, nullptr, std::string()},
        {Preference::Connections, Home::Engine, nullptr, std::string()},
        {Preference::RpcSecret, Home::Engine, nullptr, std::string()},
        {Preference::Dht, Home::Engine, nullptr, true},
        {Preference::AutoShutdown, Home::Run, nullptr, false},
    }};
    return table;
}

const PreferenceItem& Preferences::item(Preference key) {
    return items()[indexOf(key)];
}

// The file is opened through the member, since the parameter has been moved from by then.
// Preferences homed on the desktop or in the engine start at their defaults and hold them until a
// store's read() reloads them.
Preferences::Preferences(std::string iniPath) : m_iniPath(std::move(iniPath)) {
    const SettingsFile settings(m_iniPath);
    for (const PreferenceItem& entry : items()) {
        m_values[indexOf(entry.key)] =
            entry.home == Home::SettingsFile ? readStored(settings, entry) : entry.defaultValue;
    }
}

const PreferenceValue& Preferences::value(Preference key) const {
    return m_values[indexOf(key)];
}

// std::get throws std::bad_variant_access when the key is of another kind. The kind of a key is
// fixed by its default: the constructor, reload() and change() all keep to it.
bool Preferences::flag(Preference key) const {
    return std::get<bool>(value(key));
}

int Preferences::number(Preference key) const {
    return std::get<int>(value(key));
}

const std::string& Preferences::text(Preference key) const {
    return std::get<std::string>(value(key));
}

void Preferences::reload(Preference key, PreferenceValue value) {
    // index() tells the kind: 0 for a flag, 1 for a number, 2 for a text. A value of the wrong
    // kind is dropped silently, and the old one stays.
    if (value.index() == item(key).defaultValue.index()) {
        m_values[indexOf(key)] = std::move(value);
    }
}

// Each edit is written to its home and then to the model, one by one in the given order; observers
// are called once, after the last, with the set of all changed keys. Two edits of which one
// repeats the current value make two writes but a set of one.
PreferenceSet Preferences::change(const PreferenceEdits& edits) {
    PreferenceSet changed;
    for (const auto& [key, value] : edits) {
        const PreferenceItem& entry = item(key);
        if (value.index() != entry.defaultValue.index()) {
            continue;
        }
        // The write comes before the comparison, so an unchanged value still reaches its store.
        // Order between edits counts too: the engine store asks the model for DeveloperMode as it
        // writes, so an edit of that flag affects a RpcSecret edit only when it stands earlier in
        // the list.
        write(entry, value);
        if (m_values[indexOf(key)] != value) {
            m_values[indexOf(key)] = value;
            // A key edited twice appears once, and it stays in the set even if the second edit
            // restores the first value.
            changed.insert(key);
        }
    }
    if (!changed.empty()) {
        // Observers see the model with every edit applied. They must not call observe() from here,
        // as growing the list would invalidate this loop.
        for (const Observer& observer : m_observers) {
            observer(changed);
        }
    }
    return changed;
}

void Preferences::write(const PreferenceItem& entry, const PreferenceValue& value) const {
    switch (entry.home) {
        case Home::SettingsFile:
            // The value is kept for this run either way.
            if (!writeStored(SettingsFile(m_iniPath), entry.storedName, value)) {
                logLine(std::string("Settings error(Preferences): cannot write ") +
                        entry.storedName);
            }
            return;
        case Home::Desktop:
            // Until a store is set, an edit changes the model only, and it is not passed on when
            // one is set later.
            if (m_desktopStore != nullptr) {
                m_desktopStore->write(entry.key, value);
            }
            return;
        case Home::Engine:
            if (m_engineStore != nullptr) {
                m_engineStore->write(entry.key, value);
            }
            return;
        // Nothing to write: the value lives in the model alone and is back at its default on the
        // next start.
        case Home::Run:
            return;
    }
}

// The store is not owned: it has to live until it is replaced, or detached with nullptr. Other
// homes have no store, and a call for them is ignored.
void Preferences::setStore(PreferenceHome home, PreferenceStore* store) {
    if (home == Home::Desktop) {
        m_desktopStore = store;
    } else if (home == Home::Engine) {
        m_engineStore = store;
    }
}

void Preferences::observe(Observer observer) {
    m_observers.push_back(std::move(observer));
}

}  // namespace vexel
