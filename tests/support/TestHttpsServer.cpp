// SPDX-License-Identifier: MIT
#include "tests/support/TestHttpsServer.h"

#include "tests/support/Sandbox.h"

namespace vexel::test {

// Makes certificates with a script, then runs a Python HTTPS server that is told its answer
// through two files in the folder. A failure on the way does not throw: m_process stays null and
// running() reports it.
TestHttpsServer::TestHttpsServer(const std::string& folder)
    : m_folder(folder), m_caFile(folder + "/ca.pem"), m_port(freeTcpPort()) {
    ChildProcess authority({"bash", VEXEL_TEST_SUPPORT_DIR "/make_test_ca.sh", folder},
                           folder + "/make_test_ca.out");
    if (authority.waitFor(std::chrono::seconds(30)) != 0) {
        return;
    }
    // Puts both answer files in place before the server starts.
    answer(200, "");
    auto process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", VEXEL_TEST_SUPPORT_DIR "/https_server.py",
                                 std::to_string(m_port), folder, folder + "/server.pem",
                                 folder + "/server.key"},
        folder + "/https_server.out");
    // If the port never opens, the local pointer destroys its ChildProcess on return and m_process
    // remains null.
    if (waitForPort(m_port, std::chrono::seconds(10))) {
        m_process = std::move(process);
    }
}

void TestHttpsServer::answer(int status, const std::string& body) {
    writeFile(m_folder + "/body", body);
    writeFile(m_folder + "/status", std::to_string(status));
}

std::string TestHttpsServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

}  // namespace vexel::test
