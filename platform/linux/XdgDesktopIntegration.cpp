// SPDX-License-Identifier: MIT
#include "platform/linux/XdgDesktopIntegration.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/RegularFile.h"
#include "base/Translator.h"
#include "platform/UserPrompt.h"
#include "platform/linux/DesktopEntryText.h"

namespace vexel {

namespace {

// Switches autostart, the .torrent and magnet associations and the browser manifests on and off by
// reading and rewriting small text files in the user's XDG folders. An association spans two of
// them: mimeapps.list must name our entry first, and the entry's Exec must equal the present open
// command. The helpers return 0 or an errno value, which the methods turn into a message box, a
// log line or both. Nothing read is kept between calls, so changes made by other programs are seen
// the next time. When associating, the handler entry is written before the default that names it.
constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kDefaultsGroup = "Default Applications";

// An XDG base folder: the variable when it holds an absolute path, else the
// fall-back under the home folder.
std::string baseFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    // Only a leading slash counts: with XDG_CONFIG_HOME="cfg" and HOME=/home/ann the variable is
    // ignored and the result is /home/ann/.config.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/" + homeRelative;
}

std::string configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::string dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

// Cuts at the last slash: "/home/ann/.config/mimeapps.list" gives "/home/ann/.config". The paths
// passed in are built with a slash in them.
std::string parentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// 0 and the file's content, or the errno value of the failed read.
int readWhole(const std::string& path, std::string& content) {
    std::optional<std::string> text = readRegularFile(path);
    // On failure `content` is left as it was. associate() and dissociate() count on this when they
    // ignore the result for the handler entry and go on with an empty text.
    if (!text) {
        return errno;
    }
    content = std::move(*text);
    return 0;
}

// 0, or the errno value of the failed write.
int writeWhole(const std::string& path, const std::string& content) {
    // Cleared first, so that a failure that sets no errno is not reported with a value left by an
    // earlier call. Such a failure becomes EIO below, because 0 would read as success.
    errno = 0;
    if (writeFileAtomically(path, content)) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

// 0 when the folder exists or was created, else the errno value.
int makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The error code decides, not the call's return value, which is also false when the folder was
    // already there.
    return error.value();
}

// 0 when the path is a folder, else the errno value that says why not.
int folderState(const std::string& path) {
    struct stat info {};
    // Follows links, so a link to a folder passes as a folder.
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string codeText(int code) {
    return "(error code " + std::to_string(code) + ")";
}

// The first desktop file of a mimeapps.list value ("a.desktop;b.desktop;").
std::string firstHandler(const std::string& value) {
    // Without a semicolon find() gives npos and the whole value is taken, so "a.desktop" and
    // "a.desktop;b.desktop;" both give "a.desktop".
    return value.substr(0, value.find(';'));
}

// The types the entry can be the handler of, in the order its MimeType lists them.
constexpr const char* kHandledTypes[] = {XdgDesktopIntegration::kTorrentType,
                                         XdgDesktopIntegration::kMagnetType};

// Only the first place counts: "other.desktop;vexel-open.desktop;" is not ours, and neither is a
// missing value.
bool isOurs(const std::optional<std::string>& value) {
    return value && firstHandler(*value) == XdgDesktopIntegration::kHandlerFile;
}

// The handled types whose default in `defaults` is our entry, with `type`
// added (`add`) or left out.
std::vector<std::string> typesAfter(const std::string& defaults, const std::string& type,
                                    bool add) {
    std::vector<std::string> types;
    for (const char* each : kHandledTypes) {
        const bool ours = isOurs(DesktopEntryText::value(defaults, kDefaultsGroup, each));
        // For `type` itself the file is not consulted, only `add`. With only magnet links ours,
        // adding the torrent type gives both types, while leaving out the magnet type gives an
        // empty list.
        if (each == type ? add : ours) {
            types.emplace_back(each);
        }
    }
    return types;
}

bool lists(const std::vector<std::string>& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// The prompt is kept by reference and must outlive this object.
XdgDesktopIntegration::XdgDesktopIntegration(std::string exePath, UserPrompt& prompt)
    : m_exePath(std::move(exePath)), m_prompt(prompt) {}

std::string XdgDesktopIntegration::autostartPath() const {
    return configHome() + "/autostart/" + kAutostartFile;
}

std::string XdgDesktopIntegration::handlerPath() const {
    return dataHome() + "/applications/" + kHandlerFile;
}

std::string XdgDesktopIntegration::mimeAppsPath() const {
    return configHome() + "/mimeapps.list";
}

// isAssociated() compares the stored Exec with this exact text. A change to the forwarder's path
// or the argument therefore makes entries written earlier count as not associated.
std::string XdgDesktopIntegration::openCommand() const {
    const AppPaths paths = AppPaths::forExecutable(m_exePath);
    return DesktopEntryText::execValue(paths.siblingPath("vexel-open"), "%U");
}

void XdgDesktopIntegration::showError(const char* textKey) {
    m_prompt.messageBox(translate(textKey), translate("error"), MessageIcon::Error);
}

// isAutostart() must find m_exePath followed by " -auto" once readReg() has decoded this Exec
// value, so the argument has to be the same in both places.
std::string XdgDesktopIntegration::autostartEntry(bool hidden) const {
    std::string entry = std::string("[") + kEntryGroup + "]\nType=Application\nName=Vexel\nExec=" +
                        DesktopEntryText::execValue(m_exePath, "-auto") + "\nTerminal=false\n";
    // Desktops treat a hidden entry as deleted. In the user's folder it also masks a system-wide
    // autostart file of the same name, which deleting the user's file would not do.
    if (hidden) {
        entry += "Hidden=true\n";
    }
    return entry;
}

// The entry is built from nothing each time, so the caller must pass in the saved magnet handler
// again or it is lost.
std::string XdgDesktopIntegration::handlerEntry(
    const std::vector<std::string>& types, const std::optional<std::string>& previousMagnet) const {
    const AppPaths paths = AppPaths::forExecutable(m_exePath);
    std::string mimeTypes;
    for (const std::string& type : types) {
        // Each type ends with its own semicolon, so both together give
        // "application/x-bittorrent;x-scheme-handler/magnet;".
        mimeTypes += type + ";";
    }
    std::string entry = std::string("[") + kEntryGroup +
                        "]\nType=Application\nName=Vexel\nExec=" + openCommand() +
                        "\nIcon=" + paths.siblingPath(kIconFile) + "\nMimeType=" + mimeTypes +
                        "\nNoDisplay=true\nTerminal=false\n";
    if (previousMagnet) {
        entry += std::string(kPreviousMagnetKey) + "=" + *previousMagnet + "\n";
    }
    return entry;
}

std::string XdgDesktopIntegration::readReg() {
    std::string content;
    const int error = readWhole(autostartPath(), content);
    // No file is the normal state before autostart was first switched on, so it is neither shown
    // nor logged.
    if (error == ENOENT) {
        return {};
    }
    if (error != 0) {
        showError("desktop_settings_open_failed");
        logLine("Reg error(readReg): open registry failed" + codeText(error));
        return {};
    }
    // An entry without the Hidden key compares unequal to "true" and counts as switched on.
    if (DesktopEntryText::value(content, kEntryGroup, "Hidden") == "true") {
        return {};
    }
    const auto exec = DesktopEntryText::value(content, kEntryGroup, "Exec");
    return exec ? DesktopEntryText::execCommand(*exec) : std::string();
}

bool XdgDesktopIntegration::isAutostart() {
    const std::string value = readReg();
    // The whole command must match: an entry that starts a copy of the program in another folder
    // counts as off.
    return !value.empty() && value == m_exePath + " -auto";
}

bool XdgDesktopIntegration::enableAutostart() {
    struct stat info {};
    // Checked before anything is written, so no entry is made for a program file that is gone.
    if (::stat(m_exePath.c_str(), &info) != 0) {
        showError("program_file_not_found");
        logLine("Reg error(enableAutostart): cannot find exectable program");
        return false;
    }
    const std::string path = autostartPath();
    if (const int error = makeFolder(parentOf(path)); error != 0) {
        showError("desktop_settings_open_failed");
        logLine("Reg error(enableAutostart): open registry failed" + codeText(error));
        return false;
    }
    // Replaces the whole file, which also drops the Hidden=true left by disableAutostart().
    if (const int error = writeWhole(path, autostartEntry(false)); error != 0) {
        showError("write_registry_failed");
        logLine("Reg error(enableAutostart):write registry failed" + codeText(error));
        return false;
    }
    return true;
}

bool XdgDesktopIntegration::disableAutostart() {
    const std::string path = autostartPath();
    // Unlike enableAutostart(), this does not create the folder: a missing one is reported and
    // ends in false.
    if (const int error = folderState(parentOf(path)); error != 0) {
        showError("desktop_settings_open_failed");
        logLine("Reg error(disableAutostart): open registry failed" + codeText(error));
        return false;
    }
    if (const int error = writeWhole(path, autostartEntry(true)); error != 0) {
        showError("write_registry_failed");
        logLine("Reg error(disableAutostart): write registery failed" + codeText(error));
        return false;
    }
    return true;
}

bool XdgDesktopIntegration::isTorrentAssociated() {
    return isAssociated(kTorrentType, "checkFileRelation");
}

void XdgDesktopIntegration::associateTorrentFiles() {
    associate(kTorrentType);
}

void XdgDesktopIntegration::dissociateTorrentFiles() {
    dissociate(kTorrentType, "deleteFileRelation");
}

bool XdgDesktopIntegration::isMagnetAssociated() {
    return isAssociated(kMagnetType, "checkMagnetRelation");
}

void XdgDesktopIntegration::associateMagnetLinks() {
    associate(kMagnetType);
}

void XdgDesktopIntegration::dissociateMagnetLinks() {
    dissociate(kMagnetType, "deleteMagnetRelation");
}

// A question only, so failures go to the log without a message box and the answer is false. That
// includes a mimeapps.list that does not exist yet.
bool XdgDesktopIntegration::isAssociated(const char* type, const char* caller) {
    std::string defaults;
    if (const int error = readWhole(mimeAppsPath(), defaults); error != 0) {
        logLine(std::string("Reg warning(") + caller + "): open registry failed" + codeText(error));
        return false;
    }
    if (!isOurs(DesktopEntryText::value(defaults, kDefaultsGroup, type))) {
        return false;
    }
    std::string entry;
    if (const int error = readWhole(handlerPath(), entry); error != 0) {
        logLine(std::string("Reg warning(") + caller + "): open registry failed" + codeText(error));
        return false;
    }
    // Being the default is not enough. After the program moves from /opt/a to /opt/b, the entry
    // still runs the forwarder in /opt/a; the answer is then false, which lets associate() write
    // the entry anew.
    return DesktopEntryText::value(entry, kEntryGroup, "Exec") == openCommand();
}

void XdgDesktopIntegration::associate(const char* type) {
    if (m_exePath.empty() || isAssociated(type, "createRelation")) {
        return;
    }
    const auto fail = [this] {
        m_prompt.messageBox(translate("write_registry_failed"), translate("operation_failed"),
                            MessageIcon::Warning);
    };
    const std::string mimeApps = mimeAppsPath();
    std::string defaults;
    const int readError = readWhole(mimeApps, defaults);
    // A missing file is fine: `defaults` stays empty and the file is created below. After other
    // errors the method must stop, because writing back from an empty text would wipe the user's
    // other defaults.
    if (readError != 0 && readError != ENOENT) {
        fail();
        return;
    }
    const std::string handler = handlerPath();
    std::string entry;
    // The result is ignored on purpose: without a readable entry there is simply no saved magnet
    // handler to carry over.
    readWhole(handler, entry);
    const std::vector<std::string> types = typesAfter(defaults, type, true);
    // The magnet handler taken over now, or the one taken over before.
    const std::optional<std::string> current =
        DesktopEntryText::value(defaults, kDefaultsGroup, type);
    std::optional<std::string> previousMagnet =
        DesktopEntryText::value(entry, kEntryGroup, kPreviousMagnetKey);
    // Only a foreign default is saved. If magnet links were at "foo.desktop;", that text is kept;
    // when the entry is rewritten after a move, the default is already ours and the saved
    // "foo.desktop;" must not be replaced by our own name. std::string makes this a comparison of
    // text, not of pointers.
    if (type == std::string(kMagnetType) && !isOurs(current)) {
        previousMagnet = current;
    }
    // While magnet links are not ours, a handler saved earlier is out of date and is not carried
    // into the new entry.
    if (!lists(types, kMagnetType)) {
        previousMagnet.reset();
    }
    // Written before mimeapps.list, so a failure here leaves the user's defaults untouched.
    if (makeFolder(parentOf(handler)) != 0 ||
        writeWhole(handler, handlerEntry(types, previousMagnet)) != 0) {
        fail();
        return;
    }
    if (makeFolder(parentOf(mimeApps)) != 0) {
        fail();
        return;
    }
    // Another program's default is taken over; the rest of the file stays.
    const std::string updated = DesktopEntryText::withValue(defaults, kDefaultsGroup, type,
                                                            std::string(kHandlerFile) + ";");
    // If this fails, the default is still not ours, so a later call gets past the isAssociated()
    // test and writes both files again.
    if (writeWhole(mimeApps, updated) != 0) {
        fail();
    }
}

// Deals with the handler entry first and the default second. With both types on, switching magnet
// links off rewrites the entry for torrents alone; switching torrents off after that deletes it.
void XdgDesktopIntegration::dissociate(const char* type, const char* caller) {
    const std::string handler = handlerPath();
    const auto failed = [caller, this](const char* textKey, const std::string& what, int error) {
        showError(textKey);
        logLine(std::string("Reg error(") + caller + "): " + what + codeText(error));
    };
    if (const int error = folderState(parentOf(handler)); error != 0) {
        failed("desktop_settings_open_failed", "open registry failed", error);
        return;
    }
    std::string defaults;
    // The error is held back until the entry has been dealt with: an unreadable mimeapps.list
    // leaves `types` empty, so the entry is removed before the error is reported.
    const int readError = readWhole(mimeAppsPath(), defaults);
    std::string entry;
    // Must come before the unlink or rewrite below, since the magnet handler to restore is stored
    // in this entry.
    readWhole(handler, entry);
    const std::optional<std::string> previousMagnet =
        DesktopEntryText::value(entry, kEntryGroup, kPreviousMagnetKey);
    // The entry stays for the other type while that one is still ours.
    const std::vector<std::string> types =
        readError == 0 ? typesAfter(defaults, type, false) : std::vector<std::string>{};
    if (types.empty()) {
        // An entry that is already gone counts as removed.
        if (::unlink(handler.c_str()) != 0 && errno != ENOENT) {
            failed("write_registry_failed", "write registry failed", errno);
            return;
        }
    } else if (const int error = writeWhole(
                   handler,
                   handlerEntry(types, lists(types, kMagnetType) ? previousMagnet : std::nullopt));
               error != 0) {
        failed("write_registry_failed", "write registry failed", error);
        return;
    }
    if (readError != 0) {
        failed("desktop_settings_open_failed", "open registry failed(p1)", readError);
        return;
    }
    // Another program has become the default in the meantime, and its choice is left alone.
    if (!isOurs(DesktopEntryText::value(defaults, kDefaultsGroup, type))) {
        return;
    }
    // Magnet links go back to the handler they had; .torrent files to
    // whatever the system picks.
    const std::optional<std::string> restored =
        type == std::string(kMagnetType) ? previousMagnet : std::nullopt;
    const std::string updated =
        DesktopEntryText::withValue(defaults, kDefaultsGroup, type, restored);
    if (const int error = writeWhole(mimeAppsPath(), updated); error != 0) {
        failed("write_registry_failed", "write registry failed(p1)", error);
    }
}

// Built for each call from the program's path, with the forwarder beside it as the command.
BrowserHostManifests XdgDesktopIntegration::hostManifests() const {
    return BrowserHostManifests(AppPaths::forExecutable(m_exePath).siblingPath("vexel-open"));
}

bool XdgDesktopIntegration::checkBrowserIntegration() {
    return hostManifests().installed();
}

void XdgDesktopIntegration::enableBrowserIntegration() {
    reportManifestError("enableBrowserIntegration", hostManifests().install());
}

void XdgDesktopIntegration::disableBrowserIntegration() {
    reportManifestError("disableBrowserIntegration", hostManifests().remove());
}

// Takes the errno value of an install or removal; 0 means success and reports nothing.
void XdgDesktopIntegration::reportManifestError(const char* where, int error) {
    if (error != 0) {
        showError("write_registry_failed");
        logLine(std::string("Reg error(") + where + "): host manifest failed" + codeText(error));
    }
}

}  // namespace vexel
