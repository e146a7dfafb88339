// SPDX-License-Identifier: MIT
#include "tests/support/TlsTestEngine.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"

namespace vexel::test {

using namespace std::chrono_literals;

// Creates test certificates, reads their fingerprints through openssl, and runs an aria2c whose
// RPC uses them. The engine is configured at construction but still has to be started through its
// own start() before requestsReceived() can reach it. Counting relies on the engine's console
// output, which TestEngine sends to aria2c.out in the same folder.
void makeTestCertificates(const std::string& folder) {
    std::filesystem::create_directories(folder);
    ChildProcess maker({"bash", VEXEL_TEST_SUPPORT_DIR "/make_test_ca.sh", folder},
                       folder + "/make_test_ca.out");
    EXPECT_EQ(maker.waitFor(30s), 0) << readFile(folder + "/make_test_ca.out");
}

std::string opensslFingerprint(const std::string& pem, const std::string& folder) {
    const std::string out = folder + "/fingerprint.out";
    // The child's output is appended: a second call would read the first
    // answer too.
    std::filesystem::remove(out);
    ChildProcess openssl({"openssl", "x509", "-in", pem, "-noout", "-fingerprint", "-sha256"}, out);
    EXPECT_EQ(openssl.waitFor(10s), 0);
    std::string text = readFile(out);
    // Keeps what follows the equals sign: "sha256 Fingerprint=AB:CD" with a newline ends up as
    // "ab:cd". Without an equals sign, npos + 1 wraps to 0 and the whole text is kept.
    text = text.substr(text.find('=') + 1);
    text.erase(std::remove_if(text.begin(), text.end(), ::isspace), text.end());
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

// The member order matters: folder is declared before engine, whose options are built from it. The
// certificate files are made last, as they are only named in the configuration until aria2c
// starts.
TlsTestEngine::TlsTestEngine(const std::string& engineFolder)
    : folder(engineFolder),
      engine(folder, {{"rpc-secure", "true"},
                      {"rpc-certificate", folder + "/certs/server.pem"},
                      {"rpc-private-key", folder + "/certs/server.key"},
                      {"console-log-level", "info"}}) {
    makeTestCertificates(folder + "/certs");
}

EngineEndpoint TlsTestEngine::endpoint(CertificateTrust trust) const {
    EngineEndpoint at;
    at.port = engine.rpcPort();
    at.tls = true;
    at.trust = trust;
    if (trust == CertificateTrust::CaFile) {
        at.caFile = caFile();
    }
    return at;
}

int TlsTestEngine::requestsReceived() const {
    RpcClient marker{5s};
    marker.initial(engine.secret(), endpoint(CertificateTrust::CaFile));
    EXPECT_TRUE(marker.getGlobalStat().is_object());
    int count = 0;
    // Polls because the log line may reach the file after the reply; stops at the first read that
    // finds a request, or after five seconds.
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < deadline && count == 0;
         std::this_thread::sleep_for(20ms)) {
        const std::string log = readFile(folder + "/aria2c.out");
        for (std::size_t at = log.find("POST /jsonrpc"); at != std::string::npos;
             at = log.find("POST /jsonrpc", at + 1)) {
            ++count;
        }
    }
    // Takes off the marker's own request: three client requests give four lines and a result of 3.
    // A second call also counts the first call's marker, giving 4. With no line found the result
    // is -1.
    return count - 1;
}

}  // namespace vexel::test
