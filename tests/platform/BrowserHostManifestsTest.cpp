// SPDX-License-Identifier: MIT
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/BrowserHostManifests.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using Json = nlohmann::json;

TEST(BrowserHostManifestsTest, WrittenForEveryBrowserAndRemoved) {
    // The manifests are given only the host path, yet their files land below the sandbox, so it
    // has to exist before they are installed.
    test::Sandbox sandbox;
    // A path that needs escaping in JSON.
    const std::string host = sandbox.path("opt/my \"vexel\"/vexel-open");
    // installed() depends on this host path and not just on the files being there, as the check
    // with another path further down shows.
    const BrowserHostManifests manifests(host);
    EXPECT_FALSE(manifests.installed());
    // install() and remove() return 0 on success and another value on failure.
    ASSERT_EQ(manifests.install(), 0);
    EXPECT_TRUE(manifests.installed());

    // The Chromium family lists its callers as origins under one key, Firefox lists extension ids
    // under another, so each row names its own key.
    const struct {
        const char* path;
        const char* allowedKey;
        const char* allowed;
    } browsers[] = {
        {"config/chromium/NativeMessagingHosts", "allowed_origins",
         "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"},
        {"config/google-chrome/NativeMessagingHosts", "allowed_origins",
         "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"},
        {"config/BraveSoftware/Brave-Browser/NativeMessagingHosts", "allowed_origins",
         "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"},
        {"home/.mozilla/native-messaging-hosts", "allowed_extensions", "vexel@vexel.github.io"},
    };
    for (const auto& browser : browsers) {
        const std::string file =
            sandbox.path(std::string(browser.path) + "/io.github.vexel.vexel.json");
        // With exceptions off, a missing or broken file gives a discarded value, which fails the
        // next assertion with the file's name instead of throwing.
        const Json json = Json::parse(test::readFile(file), nullptr, false);
        ASSERT_TRUE(json.is_object()) << file;
        EXPECT_EQ(json.value("name", ""), "io.github.vexel.vexel") << file;
        EXPECT_EQ(json.value("type", ""), "stdio") << file;
        EXPECT_EQ(json.value("path", ""), host) << file;
        // The list must hold exactly this one caller; a further entry would fail the comparison.
        EXPECT_EQ(json.at(browser.allowedKey), Json::array({browser.allowed})) << file;
        // Four keys are checked by value above and the fifth only by this count, so an added key
        // fails here.
        EXPECT_EQ(json.size(), 5u) << file;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // Browsers refuse nothing here, but others must not change what runs.
        EXPECT_EQ(info.st_mode & 022, 0u) << file;
    }

    // Another copy of the program is not this one.
    EXPECT_FALSE(BrowserHostManifests(sandbox.path("elsewhere/vexel-open")).installed());

    // The files themselves are checked below as well, since installed() could be false with some
    // of them left behind.
    ASSERT_EQ(manifests.remove(), 0);
    EXPECT_FALSE(manifests.installed());
    for (const auto& browser : browsers) {
        EXPECT_FALSE(std::filesystem::exists(
            sandbox.path(std::string(browser.path) + "/io.github.vexel.vexel.json")));
    }
    // Removing what is not there is no error.
    EXPECT_EQ(manifests.remove(), 0);
}

TEST(BrowserHostManifestsTest, UnwritableFolderReportsItsError) {
    test::Sandbox sandbox;
    // A file where the Chromium profile folder would be.
    test::writeFile(sandbox.path("config/chromium"), "");
    // No folder can be made beneath a regular file, so this fails whatever rights the user running
    // the test has.
    EXPECT_NE(BrowserHostManifests(sandbox.path("vexel-open")).install(), 0);
}

#ifdef VEXEL_PACKAGE_HOST_MANIFESTS
// Built only when the package's manifest folder is defined. The texts are compared as strings, not
// as parsed JSON, so a change of spacing or key order in the generated manifests also requires new
// package copies.
TEST(BrowserHostManifestsTest, PackageCopiesMatchThePerUserOnes) {
    const std::string folder = VEXEL_PACKAGE_HOST_MANIFESTS;
    EXPECT_EQ(test::readFile(folder + "/chromium/io.github.vexel.vexel.json"),
              BrowserHostManifests::chromiumManifest(VEXEL_PACKAGE_HOST_PATH));
    EXPECT_EQ(test::readFile(folder + "/firefox/io.github.vexel.vexel.json"),
              BrowserHostManifests::firefoxManifest(VEXEL_PACKAGE_HOST_PATH));
}
#endif

}  // namespace
}  // namespace vexel
