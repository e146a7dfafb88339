// SPDX-License-Identifier: MIT
// Prints the cost of one getGlobalStat round trip against a live aria2c: with
// the client's kept-alive handle, with a new client (and so a new connection)
// per call for comparison, and while another thread of the same client keeps
// asking for a long list of downloads (the downloads window beside the status
// poll).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <time.h>

#include "core/rpc/RpcClient.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kWarmUp = 20;
// Paused downloads the other thread lists, each answer about 1.5 MB.
constexpr int kListed = 2000;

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
    double wallP90Ms = 0;
    double wallMaxMs = 0;
    double cpuMs = 0;
    int failures = 0;
};

// Times `call` kCalls times, `pause` apart; each call returns whether the
// engine answered.
Figures measure(const std::function<bool()>& call,
                std::chrono::milliseconds pause = std::chrono::milliseconds::zero()) {
    std::vector<double> wall;
    std::vector<double> cpu;
    Figures figures;
    for (int i = 0; i < kCalls; ++i) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        figures.failures += call() ? 0 : 1;
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count());
        std::this_thread::sleep_for(pause);
    }
    figures.wallMs = median(wall);
    std::sort(wall.begin(), wall.end());
    figures.wallP90Ms = wall[wall.size() * 9 / 10];
    figures.wallMaxMs = wall.back();
    figures.cpuMs = median(cpu);
    return figures;
}

void print(const char* name, const Figures& figures, long connections) {
    std::printf(
        "%-32s median wall %.3f ms, median CPU %.3f ms per call (%d calls, %d failed), "
        "connections opened: %ld\n",
        name, figures.wallMs, figures.cpuMs, kCalls, figures.failures, connections);
}

// Adds kListed paused downloads in one multicall.
bool addPaused(vexel::RpcClient& rpc) {
    nlohmann::json calls = nlohmann::json::array();
    for (int i = 0; i < kListed; ++i) {
        calls.push_back(
            {{"methodName", "aria2.addUri"},
             {"params",
              {{"http://127.0.0.1:9/listed-" + std::to_string(i) + ".bin"}, {{"pause", "true"}}}}});
    }
    return rpc.multicall(calls).is_array();
}

// The poll while another thread asks for every waiting download over and over.
Figures pollBesideALongList(vexel::RpcClient& rpc,
                            std::chrono::duration<double, std::milli>& listed, int& lists) {
    std::atomic<bool> done{false};
    std::thread lister([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!done) {
            rpc.multicall(nlohmann::json::array(
                {{{"methodName", "aria2.tellWaiting"}, {"params", {0, kListed}}}}));
            ++lists;
        }
        listed = std::chrono::steady_clock::now() - start;
    });
    // Polls a millisecond apart: the status poll's pace, scaled down.
    const Figures figures =
        measure([&] { return rpc.getGlobalStat().is_object(); }, std::chrono::milliseconds(1));
    done = true;
    lister.join();
    return figures;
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
    for (int i = 0; i < kWarmUp; ++i) {
        rpc.getGlobalStat();
    }
    const Figures kept = measure([&] { return rpc.getGlobalStat().is_object(); });
    print("kept-alive handle:", kept, rpc.connectionsOpened());

    long connections = 0;
    const Figures fresh = measure([&] {
        vexel::RpcClient client;
        client.initial(engine.secret(), engine.rpcPort());
        const bool answered = client.getGlobalStat().is_object();
        connections += client.connectionsOpened();
        return answered;
    });
    print("new client and connection per call:", fresh, connections);

    if (!addPaused(rpc)) {
        std::fprintf(stderr, "the engine did not take the paused downloads\n");
        return 1;
    }
    std::chrono::duration<double, std::milli> listed{};
    int lists = 0;
    const Figures beside = pollBesideALongList(rpc, listed, lists);
    print("poll beside a long list:", beside, rpc.connectionsOpened());
    std::printf(
        "  poll wall p90 %.3f ms, max %.3f ms; the other thread: %d lists of %d "
        "downloads, %.1f ms each\n",
        beside.wallP90Ms, beside.wallMaxMs, lists, kListed, listed.count() / std::max(lists, 1));
    return kept.failures + fresh.failures + beside.failures == 0 ? 0 : 1;
}
