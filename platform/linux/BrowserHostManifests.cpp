// SPDX-License-Identifier: MIT
#include "platform/linux/BrowserHostManifests.h"
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "platform/BrowserExtension.h"

namespace vexel {

namespace {

using Json = nlohmann::ordered_json;

// Writes, checks and deletes one JSON manifest per supported browser, so that the browser can
// start the program at the stored host path. The list built by manifests() is the single source of
// paths and contents: installed() compares the files on disk with it, install() writes it and
// remove() unlinks its paths. Folders are worked out from the environment on each call, so only
// the host path is kept in the object.
std::string home() {
    const char* value = std::getenv("HOME");
    return value != nullptr ? value : "";
}

// Only an absolute XDG_CONFIG_HOME counts. Unset, empty or relative values such as "conf" fall
// back to .config under HOME.
std::string configHome() {
    const char* value = std::getenv("XDG_CONFIG_HOME");
    return value != nullptr && value[0] == '/' ? value : home() + "/.config";
}

// The browser families differ only in the last key and its single entry. ordered_json keeps the
// fields in the order given here, so equal input gives equal text, which installed() needs for its
// comparison.
std::string manifest(const std::string& hostPath, const char* allowedKey, const char* allowed) {
    const Json json{
        {"name", kBrowserHostName}, {"description", "Vexel download manager"}, {"path", hostPath},
        {"type", "stdio"},          {allowedKey, Json::array({allowed})},
    };
    return json.dump(2) + "\n";
}

std::string fileName() {
    return std::string(kBrowserHostName) + ".json";
}

}  // namespace

BrowserHostManifests::BrowserHostManifests(std::string hostPath)
    : m_hostPath(std::move(hostPath)) {}

std::string BrowserHostManifests::chromiumManifest(const std::string& hostPath) {
    return manifest(hostPath, "allowed_origins", kChromiumExtensionOrigin);
}

std::string BrowserHostManifests::firefoxManifest(const std::string& hostPath) {
    return manifest(hostPath, "allowed_extensions", kFirefoxExtensionId);
}

std::vector<BrowserHostManifests::Manifest> BrowserHostManifests::manifests() const {
    const std::string chromium = chromiumManifest(m_hostPath);
    const std::string config = configHome();
    return {
        {config + "/chromium/NativeMessagingHosts/" + fileName(), chromium},
        {config + "/google-chrome/NativeMessagingHosts/" + fileName(), chromium},
        {config + "/BraveSoftware/Brave-Browser/NativeMessagingHosts/" + fileName(), chromium},
        {home() + "/.mozilla/native-messaging-hosts/" + fileName(), firefoxManifest(m_hostPath)},
    };
}

bool BrowserHostManifests::installed() const {
    for (const Manifest& each : manifests()) {
        // The whole text is compared: a manifest for another host path, or the same JSON laid out
        // differently, counts as not installed.
        if (readRegularFile(each.path) != each.content) {
            return false;
        }
    }
    return true;
}

// Stops at the first failure and leaves the manifests already written in place.
int BrowserHostManifests::install() const {
    for (const Manifest& each : manifests()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(each.path).parent_path(), error);
        if (error) {
            return error.value();
        }
        // Cleared so that an errno left by an earlier call is not blamed on this write. EIO covers
        // a failure that sets none, since 0 would mean success.
        errno = 0;
        if (!writeFileAtomically(each.path, each.content)) {
            return errno != 0 ? errno : EIO;
        }
    }
    return 0;
}

int BrowserHostManifests::remove() const {
    int firstError = 0;
    for (const Manifest& each : manifests()) {
        // A failure does not end the loop: the remaining files are still tried, and the first
        // errno is the one returned.
        if (::unlink(each.path.c_str()) != 0 && errno != ENOENT && firstError == 0) {
            firstError = errno;
        }
    }
    return firstError;
}

}  // namespace vexel
