// SPDX-License-Identifier: MIT
// Prints the cost of one getGlobalStat round trip against a live aria2c: with
// the client's kept-alive handle, and with a new client (and so a new
// connection) per call for comparison.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>

#include "core/rpc/RpcClient.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kWarmUp = 20;

// CPU time of the calling thread alone, in milliseconds: 1 s and 500,000,000 ns give 1500. The
// engine runs as a process of its own, so its work does not enter the figure.
double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in call order. It must not be empty; for an
// even count the upper of the two middle values is taken, so 1000 samples give index 500.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
    int failures = 0;
};

// Times `call` kCalls times; each call returns whether the engine answered.
Figures measure(const std::function<bool()>& call) {
    std::vector<double> wall;
    std::vector<double> cpu;
    Figures figures;
    for (int i = 0; i < kCalls; ++i) {
        // The wall span encloses the CPU span, so it also holds the two CPU clock reads and one
        // push_back. A failed call leaves its times among the samples too.
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        figures.failures += call() ? 0 : 1;
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count());
    }
    figures.wallMs = median(wall);
    figures.cpuMs = median(cpu);
    return figures;
}

void print(const char* name, const Figures& figures, long connections) {
    std::printf(
        "%-32s median wall %.3f ms, median CPU %.3f ms per call (%d calls, %d failed), "
        "connections opened: %ld\n",
        name, figures.wallMs, figures.cpuMs, kCalls, figures.failures, connections);
}

}  // namespace

int main() {
    vexel::test::Sandbox sandbox;
    vexel::test::TestEngine engine(sandbox.path("engine"));
    if (!engine.start()) {
        std::fprintf(stderr, "aria2c did not start\n");
        return 1;
    }

    vexel::RpcClient rpc;
    rpc.initial(engine.secret(), engine.rpcPort());
    // These untimed calls open the connection first, so that setting it up does not count in the
    // kept-alive figures. The connection count printed below still includes them.
    for (int i = 0; i < kWarmUp; ++i) {
        rpc.getGlobalStat();
    }
    const Figures kept = measure([&] { return rpc.getGlobalStat().is_object(); });
    print("kept-alive handle:", kept, rpc.connectionsOpened());

    long connections = 0;
    // The client is built, used and destroyed inside the timed call, so connecting and closing are
    // part of the cost. Its connection count must be read before it goes out of scope.
    const Figures fresh = measure([&] {
        vexel::RpcClient client;
        client.initial(engine.secret(), engine.rpcPort());
        const bool answered = client.getGlobalStat().is_object();
        connections += client.connectionsOpened();
        return answered;
    });
    print("new client and connection per call:", fresh, connections);
    return kept.failures + fresh.failures == 0 ? 0 : 1;
}
