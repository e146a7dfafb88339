// SPDX-License-Identifier: MIT
// Prints the client's CPU per getGlobalStat poll over a kept-alive connection:
// plain HTTP on loopback against TLS (a certificate made by openssl, trusted
// through its CA file) to a second aria2c. Figures only, no verdict.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

#include "core/rpc/RpcClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr int kPolls = 2000;
constexpr int kWarmUp = 20;

// Counts the calling thread alone, so CPU that another thread or the engine's process spends on a
// poll is not in the figure.
double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    double medianCpuUs = 0;
    double meanCpuUs = 0;
    double medianWallUs = 0;
    int failures = 0;
};

// Takes the client by reference because the polls must share its connection. The warm-up comes
// before the first sample, so connecting and, with TLS, the full handshake stay out of the timed
// polls.
Figures measure(vexel::RpcClient& rpc) {
    for (int i = 0; i < kWarmUp; ++i) {
        rpc.getGlobalStat();
    }
    std::vector<double> cpu;
    std::vector<double> wall;
    Figures figures;
    for (int i = 0; i < kPolls; ++i) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        figures.failures += rpc.getGlobalStat().is_object() ? 0 : 1;
        // The clock gives milliseconds; times 1e3 makes microseconds, so 0.05 ms is kept as 50 us.
        cpu.push_back((threadCpuMs() - cpuStart) * 1e3);
        wall.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallStart)
                .count());
    }
    // Dividing each sample by kPolls before adding gives the mean directly. It relies on the loop
    // above having pushed exactly kPolls samples.
    for (const double us : cpu) {
        figures.meanCpuUs += us / kPolls;
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    figures.medianCpuUs = cpu[cpu.size() / 2];
    figures.medianWallUs = wall[wall.size() / 2];
    return figures;
}

// The client is passed along for its connection and handshake counts, which cover the warm-up as
// well as the timed polls. Counts that grow with the polls would mean the connection was not kept
// and the medians include setting it up.
void print(const char* name, const Figures& figures, const vexel::RpcClient& rpc) {
    std::printf(
        "%-14s client CPU per poll: median %.1f us, mean %.1f us; median wall %.1f us "
        "(%d polls, %d failed; connections %ld, handshakes %ld)\n",
        name, figures.medianCpuUs, figures.meanCpuUs, figures.medianWallUs, kPolls,
        figures.failures, rpc.connectionsOpened(), rpc.handshakesMade());
}

}  // namespace

int main() {
    using namespace std::chrono_literals;
    vexel::test::Sandbox sandbox;
    const std::string certs = sandbox.path("certs");
    std::filesystem::create_directories(certs);
    // The certificates must be finished before the TLS engine starts, since its options name files
    // the script writes into this folder. A script that fails or has not ended within 30 seconds
    // stops the benchmark here.
    vexel::test::ChildProcess maker({"bash", VEXEL_TEST_SUPPORT_DIR "/make_test_ca.sh", certs});
    if (maker.waitFor(30s) != 0) {
        std::fprintf(stderr, "openssl could not make the certificates\n");
        return 1;
    }
    vexel::test::TestEngine plainEngine(sandbox.path("plain"));
    vexel::test::TestEngine tlsEngine(sandbox.path("tls"),
                                      {{"rpc-secure", "true"},
                                       {"rpc-certificate", certs + "/server.pem"},
                                       {"rpc-private-key", certs + "/server.key"}});
    // The second engine is not started when the first one fails.
    if (!plainEngine.start() || !tlsEngine.start()) {
        std::fprintf(stderr, "aria2c did not start\n");
        return 1;
    }

    vexel::RpcClient plain;
    plain.initial(plainEngine.secret(), plainEngine.rpcPort());
    const Figures plainFigures = measure(plain);
    print("plain HTTP:", plainFigures, plain);

    vexel::EngineEndpoint endpoint;
    endpoint.port = tlsEngine.rpcPort();
    endpoint.tls = true;
    endpoint.trust = vexel::CertificateTrust::CaFile;
    // The client trusts the CA file made in the same run as the server certificate, so no
    // certificate has to be installed on the machine.
    endpoint.caFile = certs + "/ca.pem";
    vexel::RpcClient tls;
    tls.initial(tlsEngine.secret(), endpoint);
    const Figures tlsFigures = measure(tls);
    print("TLS:", tlsFigures, tls);
    // The exit status reports failed polls alone; the timings never change it.
    return plainFigures.failures + tlsFigures.failures == 0 ? 0 : 1;
}
