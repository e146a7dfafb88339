// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace vexel::test {

// A real aria2c for one test: its aria2.conf is prepared the way start-up
// prepares it, then kept on loopback (free ports, no DHT, no local peer
// discovery, no public trackers, no seeding) and its downloads in the folder.
class TestEngine {
public:
    // Everything lives under `folder`; `options` are written last.
    explicit TestEngine(const std::string& folder, std::map<std::string, std::string> options = {});

    // Starts aria2c and waits until its RPC port answers.
    bool start();

    int rpcPort() const { return m_rpcPort; }
    const std::string& secret() const { return m_secret; }
    const std::string& confPath() const { return m_confPath; }
    const std::string& downloadDir() const { return m_downloadDir; }
    ChildProcess* process() { return m_process.get(); }

private:
    std::string m_folder;
    std::string m_confPath;
    std::string m_downloadDir;
    std::string m_secret;
    int m_rpcPort = 0;
    std::unique_ptr<ChildProcess> m_process;
};

}  // namespace vexel::test
