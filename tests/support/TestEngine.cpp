// SPDX-License-Identifier: MIT
#include "tests/support/TestEngine.h"
#include <filesystem>

#include "core/engine/ConfStore.h"
#include "core/engine/EngineConfig.h"
#include "tests/support/Sandbox.h"

namespace vexel::test {

// Builds the folders and the configuration file for one aria2c, then runs it as a child process.
// EngineConfig prepares the file, ConfStore loads it again to lay the test settings and the
// caller's options over it, and start() hands the saved result to aria2c. Options therefore have
// to be given at construction.
TestEngine::TestEngine(const std::string& folder, std::map<std::string, std::string> options)
    : m_folder(folder) {
    const std::string configDir = folder + "/config";
    m_downloadDir = folder + "/downloads";
    std::filesystem::create_directories(configDir);
    std::filesystem::create_directories(m_downloadDir);
    m_confPath = configDir + "/aria2.conf";
    m_rpcPort = freeTcpPort();

    EngineConfigInput input;
    input.confPath = m_confPath;
    input.stateDir = configDir;
    input.engineLogPath = configDir + "/aria2log.txt";
    input.downloadDir = m_downloadDir;
    input.listenPort = freeTcpPort();
    input.dhtListenPort = freeTcpPort();
    // start() waits on this same number, so an option that moved the RPC port would leave it
    // watching the wrong one.
    input.rpcPort = m_rpcPort;
    m_secret = EngineConfig::prepare(input);

    // Nothing may leave the machine: the prepared file names public trackers
    // and turns on DHT and local peer discovery.
    ConfStore conf(false);
    conf.load(m_confPath);
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"enable-dht", "false"},
             {"enable-dht6", "false"},
             {"bt-enable-lpd", "false"},
             {"enable-peer-exchange", "false"},
             {"bt-tracker", "http://127.0.0.1:9/announce"},
             {"disable-ipv6", "true"},
             {"seed-time", "0"},
         }) {
        conf.set(name, value);
    }
    // Runs after the settings above so that a caller's value for the same name, such as seed-time,
    // is the later one.
    for (const auto& [name, value] : options) {
        conf.set(name, value);
    }
    conf.save(m_confPath);
}

bool TestEngine::start() {
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"aria2c", "--conf-path", m_confPath}, m_folder + "/aria2c.out");
    // On false m_process is still set, and what aria2c printed is in aria2c.out.
    return waitForPort(m_rpcPort, std::chrono::seconds(10));
}

}  // namespace vexel::test
