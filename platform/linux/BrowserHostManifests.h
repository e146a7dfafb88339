// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vexel {

// The per-user native-messaging host manifests that let the browser extension
// start vexel-open: Chromium, Google Chrome and Brave under $XDG_CONFIG_HOME,
// Firefox under ~/.mozilla. The browsers run the manifest's "path" as it is,
// so it is the forwarder's absolute path.
class BrowserHostManifests {
public:
    struct Manifest {
        std::string path;
        std::string content;
    };

    explicit BrowserHostManifests(std::string hostPath);

    // Where each browser looks, with what is written there.
    std::vector<Manifest> manifests() const;
    // True when every browser's manifest is there and runs this host.
    bool installed() const;
    // 0, or the errno value of the first file that could not be written or
    // removed. A missing file counts as removed.
    int install() const;
    int remove() const;

    static std::string chromiumManifest(const std::string& hostPath);
    static std::string firefoxManifest(const std::string& hostPath);

private:
    std::string m_hostPath;
};

}  // namespace vexel
