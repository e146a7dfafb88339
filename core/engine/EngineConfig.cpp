// SPDX-License-Identifier: MIT
#include "core/engine/EngineConfig.h"
#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/engine/ConfStore.h"
#include "core/engine/SecretGenerator.h"

namespace vexel {

// Builds the option set the engine starts with and writes it to the configuration file. prepare
// loads what is there, overwrites the ports and RPC switches, then lets the helpers settle the
// secret, download folder, session file and defaults on one shared ConfStore. The forced options
// replace edits made in the file, while defaults fill only gaps. The save comes last, since the
// steps before it change the options in memory only.
const std::array<std::string_view, 17> EngineConfig::kDefaultTrackers = {
    "udp://93.158.213.92:1337/announce",   "udp://23.134.88.6:1337/announce",
    "udp://91.216.110.52:451/announce",    "udp://185.243.218.213:80/announce",
    "udp://208.83.20.20:6969/announce",    "udp://51.15.79.209:6969/announce",
    "udp://37.235.174.46:2710/announce",   "udp://89.234.156.205:451/announce",
    "udp://185.102.219.163:6969/announce", "udp://156.234.201.18:80/announce",
    "udp://51.222.82.36:6969/announce",    "udp://176.31.250.174:6969/announce",
    "udp://185.230.4.15:1337/announce",    "udp://135.125.202.143:6969/announce",
    "udp://198.100.149.66:6969/announce",  "udp://209.141.59.16:6969/announce",
    "udp://107.189.7.165:6969/announce",
};

namespace {

using Defaults = std::initializer_list<std::pair<const char*, std::string>>;

// An empty value counts as missing, because get returns empty text for both. With split=8 in the
// file, the default of 5 is skipped.
void setDefaults(ConfStore& conf, Defaults defaults) {
    for (const auto& [name, value] : defaults) {
        if (conf.get(name).empty()) {
            conf.set(name, value);
        }
    }
}

// Prefers the secret in the file, then the built-in one, then a generated one. The choice goes
// into conf so that, once saved, the next start finds it there and keeps the same secret.
std::string secretInEffect(ConfStore& conf) {
    std::string secret = conf.get("rpc-secret");
    if (!secret.empty()) {
        return secret;
    }
    secret = VEXEL_DEFAULT_RPC_SECRET;
    if (secret.empty()) {
        // No secret built in: this installation gets its own, kept in the file.
        secret =
            SecretGenerator::generate(SecretGenerator::kLowercase, EngineConfig::kSecretLength);
    }
    conf.set("rpc-secret", secret);
    return secret;
}

// The folder in the file wins if it exists, and goes back to the caller through downloadDir.
// Otherwise downloadDir is kept, with backslashes turned into slashes for both the caller and the
// file: x\y\z becomes x/y/z.
void chooseDownloadDir(ConfStore& conf, std::string& downloadDir) {
    const std::string dir = conf.get("dir");
    // With an error code, a folder that cannot be examined counts as not existing instead of
    // throwing.
    std::error_code error;
    if (!dir.empty() && std::filesystem::is_directory(dir, error)) {
        downloadDir = dir;
        return;
    }
    std::replace(downloadDir.begin(), downloadDir.end(), '\\', '/');
    conf.set("dir", downloadDir);
}

void chooseSessionFile(ConfStore& conf, const std::string& stateDir) {
    // Both names must be set for the file's choice to stand. On a first start without a session
    // file only save-session is written; a later start that finds the saved session adds
    // input-file as well.
    if (!conf.get("input-file").empty() && !conf.get("save-session").empty()) {
        return;
    }
    const std::string session = stateDir + "/download.session";
    std::error_code error;
    // The engine stops at once when its input file is missing, so it is named
    // only once the engine has saved a session.
    if (std::filesystem::exists(session, error) && !std::filesystem::is_directory(session, error)) {
        conf.set("input-file", session);
    }
    conf.set("save-session", session);
}

}  // namespace

std::string EngineConfig::defaultTrackerList() {
    std::string list;
    for (const std::string_view tracker : kDefaultTrackers) {
        if (!list.empty()) {
            list += ',';
        }
        list += tracker;
    }
    return list;
}

std::string EngineConfig::prepare(EngineConfigInput& input) {
    ConfStore conf(input.developerMode);
    // A missing or unreadable file leaves the set empty, so every option is set.
    conf.load(input.confPath);

    conf.set("listen-port", std::to_string(input.listenPort));
    conf.set("dht-listen-port", std::to_string(input.dhtListenPort));
    conf.set("enable-rpc", "true");
    conf.set("rpc-allow-origin-all", "true");
    // The engine answers on loopback only.
    conf.set("rpc-listen-all", "false");
    conf.set("rpc-listen-port", std::to_string(input.rpcPort));
    conf.set("rpc-secure", "false");

    const std::string secret = secretInEffect(conf);
    chooseDownloadDir(conf, input.downloadDir);
    setDefaults(conf, {
                          {"dht-file-path", input.stateDir + "/dht.dat"},
                          {"dht-file-path6", input.stateDir + "/dht6.dat"},
                          {"enable-dht", "true"},
                          {"enable-dht6", "true"},
                          {"disable-ipv6", "false"},
                          {"continue", "true"},
                      });
    chooseSessionFile(conf, input.stateDir);
    // Set on every run, but save writes it out only in developer mode, so otherwise the engine
    // gets no log option from this file.
    conf.set("log", input.engineLogPath);
    setDefaults(conf, {
                          {"max-concurrent-downloads", "10"},
                          {"seed-time", "43200"},
                          {"peer-id-prefix", "-TR2770-"},
                          {"bt-tracker", defaultTrackerList()},
                          {"peer-agent", "Transmission/2.77"},
                          {"bt-enable-lpd", "true"},
                          {"bt-seed-unverified", "true"},
                          {"enable-peer-exchange", "true"},
                          {"save-session-interval", "60"},
                          {"check-integrity", "true"},
                          {"max-connection-per-server", "16"},
                          {"split", "5"},
                      });
    // A file that cannot be written is not fatal: the engine starts with
    // whatever file exists.
    conf.save(input.confPath);
    return secret;
}

}  // namespace vexel
