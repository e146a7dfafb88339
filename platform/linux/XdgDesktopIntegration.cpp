// SPDX-License-Identifier: MIT
#include "platform/linux/XdgDesktopIntegration.h"
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/Translator.h"
#include "platform/UserPrompt.h"
#include "platform/linux/DesktopEntryText.h"

namespace vexel {

namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kDefaultsGroup = "Default Applications";

// An XDG base folder: the variable when it holds an absolute path, else the
// fall-back under the home folder.
std::string baseFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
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

std::string parentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// 0 and the file's content, or the errno value of the failed read.
int readWhole(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    content.clear();
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(got));
    }
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    return error;
}

// 0, or the errno value of the failed write.
int writeWhole(const std::string& path, const std::string& content) {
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
    return error.value();
}

// 0 when the path is a folder, else the errno value that says why not.
int folderState(const std::string& path) {
    struct stat info {};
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
    return value.substr(0, value.find(';'));
}

}  // namespace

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

std::string XdgDesktopIntegration::openCommand() const {
    const AppPaths paths = AppPaths::forExecutable(m_exePath);
    return DesktopEntryText::execValue(paths.siblingPath("vexel-open"), "%f");
}

void XdgDesktopIntegration::showError(const char* textKey) {
    m_prompt.messageBox(translate(textKey), translate("error"), MessageIcon::Error);
}

std::string XdgDesktopIntegration::autostartEntry(bool hidden) const {
    std::string entry = std::string("[") + kEntryGroup + "]\nType=Application\nName=Vexel\nExec=" +
                        DesktopEntryText::execValue(m_exePath, "-auto") + "\nTerminal=false\n";
    if (hidden) {
        entry += "Hidden=true\n";
    }
    return entry;
}

std::string XdgDesktopIntegration::handlerEntry() const {
    const AppPaths paths = AppPaths::forExecutable(m_exePath);
    return std::string("[") + kEntryGroup +
           "]\nType=Application\nName=Vexel\nExec=" + openCommand() +
           "\nIcon=" + paths.siblingPath(kIconFile) + "\nMimeType=" + kTorrentType +
           ";\nNoDisplay=true\nTerminal=false\n";
}

std::string XdgDesktopIntegration::readReg() {
    std::string content;
    const int error = readWhole(autostartPath(), content);
    if (error == ENOENT) {
        return {};
    }
    if (error != 0) {
        showError("open_registry_failed");
        logLine("Reg error(readReg): open registry failed" + codeText(error));
        return {};
    }
    if (DesktopEntryText::value(content, kEntryGroup, "Hidden") == "true") {
        return {};
    }
    const auto exec = DesktopEntryText::value(content, kEntryGroup, "Exec");
    return exec ? DesktopEntryText::execCommand(*exec) : std::string();
}

bool XdgDesktopIntegration::isAutostart() {
    const std::string value = readReg();
    return !value.empty() && value == m_exePath + " -auto";
}

bool XdgDesktopIntegration::enableAutostart() {
    struct stat info {};
    if (::stat(m_exePath.c_str(), &info) != 0) {
        showError("cannot_find_exectable_program");
        logLine("Reg error(enableAutostart): cannot find exectable program");
        return false;
    }
    const std::string path = autostartPath();
    if (const int error = makeFolder(parentOf(path)); error != 0) {
        showError("open_registry_failed");
        logLine("Reg error(enableAutostart): open registry failed" + codeText(error));
        return false;
    }
    if (const int error = writeWhole(path, autostartEntry(false)); error != 0) {
        showError("write_registry_failed");
        logLine("Reg error(enableAutostart):write registry failed" + codeText(error));
        return false;
    }
    return true;
}

bool XdgDesktopIntegration::disableAutostart() {
    const std::string path = autostartPath();
    if (const int error = folderState(parentOf(path)); error != 0) {
        showError("open_registry_failed");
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

bool XdgDesktopIntegration::checkFileRelation() {
    std::string defaults;
    if (const int error = readWhole(mimeAppsPath(), defaults); error != 0) {
        logLine("Reg warning(checkFileRelation): open registry failed" + codeText(error));
        return false;
    }
    const auto handler = DesktopEntryText::value(defaults, kDefaultsGroup, kTorrentType);
    if (!handler || firstHandler(*handler) != kHandlerFile) {
        return false;
    }
    std::string entry;
    if (const int error = readWhole(handlerPath(), entry); error != 0) {
        logLine("Reg warning(checkFileRelation): open registry failed" + codeText(error));
        return false;
    }
    return DesktopEntryText::value(entry, kEntryGroup, "Exec") == openCommand();
}

void XdgDesktopIntegration::createFileRelation() {
    if (m_exePath.empty() || checkFileRelation()) {
        return;
    }
    const auto fail = [this] {
        m_prompt.messageBox(translate("write_registry_failed"), translate("operation_failed"),
                            MessageIcon::Warning);
    };
    const std::string handler = handlerPath();
    if (makeFolder(parentOf(handler)) != 0 || writeWhole(handler, handlerEntry()) != 0) {
        fail();
        return;
    }
    const std::string mimeApps = mimeAppsPath();
    std::string defaults;
    const int readError = readWhole(mimeApps, defaults);
    if ((readError != 0 && readError != ENOENT) || makeFolder(parentOf(mimeApps)) != 0) {
        fail();
        return;
    }
    // Another program's default is taken over; the rest of the file stays.
    const std::string updated = DesktopEntryText::withValue(defaults, kDefaultsGroup, kTorrentType,
                                                            std::string(kHandlerFile) + ";");
    if (writeWhole(mimeApps, updated) != 0) {
        fail();
    }
}

void XdgDesktopIntegration::deleteFileRelation() {
    const std::string handler = handlerPath();
    if (const int error = folderState(parentOf(handler)); error != 0) {
        showError("open_registry_failed");
        logLine("Reg error(deleteFileRelation): open registry failed" + codeText(error));
        return;
    }
    if (::unlink(handler.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        showError("write_registry_failed");
        logLine("Reg error(deleteFileRelation): write registry failed" + codeText(error));
        return;
    }
    std::string defaults;
    if (const int error = readWhole(mimeAppsPath(), defaults); error != 0) {
        showError("open_registry_failed");
        logLine("Reg error(deleteFileRelation): open registry failed(p1)" + codeText(error));
        return;
    }
    const auto current = DesktopEntryText::value(defaults, kDefaultsGroup, kTorrentType);
    if (!current || firstHandler(*current) != kHandlerFile) {
        return;
    }
    const std::string updated =
        DesktopEntryText::withValue(defaults, kDefaultsGroup, kTorrentType, std::nullopt);
    if (const int error = writeWhole(mimeAppsPath(), updated); error != 0) {
        showError("write_registry_failed");
        logLine("Reg error(deleteFileRelation): write registry failed(p1)" + codeText(error));
    }
}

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

void XdgDesktopIntegration::reportManifestError(const char* where, int error) {
    if (error != 0) {
        showError("write_registry_failed");
        logLine(std::string("Reg error(") + where + "): host manifest failed" + codeText(error));
    }
}

}  // namespace vexel
