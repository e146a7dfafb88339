// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Who the browser extension is, as its manifest and the browsers know it: the
// native-messaging host's name, the Chromium id (fixed by the manifest's
// "key") and the Firefox add-on id.
inline constexpr const char* kBrowserHostName = "io.github.vexel.vexel";
inline constexpr const char* kChromiumExtensionOrigin =
    "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/";
inline constexpr const char* kFirefoxExtensionId = "vexel@vexel.github.io";

}  // namespace vexel
