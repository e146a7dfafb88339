// SPDX-License-Identifier: MIT
// Prints the time from pushRequest of a link to the engine listing it (median
// over 200 pushes) and the CPU time of the idle request runner (with its
// ticker and download events) and listener.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "core/downloads/DownloadEvents.h"
#include "core/downloads/RequestRunner.h"
#include "core/downloads/Ticker.h"
#include "core/rpc/NotificationListener.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "core/status/StatusPoll.h"
#include "platform/UserPrompt.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPushes = 200;

// Nobody to show anything to in a benchmark.
class SilentPrompt : public vexel::UserPrompt {
public:
    vexel::MessageAnswer messageBox(const std::string& text, const std::string& caption,
                                    vexel::MessageStyle style) override {
        showMessage(text, caption, style);
        return vexel::MessageAnswer::Ok;
    }
    void showMessage(const std::string& text, const std::string&, vexel::MessageStyle) override {
        std::fprintf(stderr, "message box: %s\n", text.c_str());
    }
    void notify(const std::string&, int) override {}
};

// Every download the engine lists: active, waiting, or stopped (a link to a
// closed port fails at once).
long long listedDownloads(vexel::RpcClient& rpc) {
    const nlohmann::json stat = rpc.getGlobalStat();
    if (!stat.is_object()) {
        return -1;
    }
    long long count = 0;
    for (const std::string name : {"numActive", "numWaiting", "numStoppedTotal"}) {
        const auto value = stat.find(name);
        if (value != stat.end() && value->is_string()) {
            count += std::atoll(value->get_ref<const std::string&>().c_str());
        }
    }
    return count;
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    vexel::test::Sandbox sandbox;
    vexel::test::TestEngine engine(sandbox.path("engine"));
    if (!engine.start()) {
        std::fprintf(stderr, "aria2c did not start\n");
        return 1;
    }
    vexel::RpcClient rpc;
    vexel::RpcClient observer;
    rpc.initial(engine.secret(), engine.rpcPort());
    observer.initial(engine.secret(), engine.rpcPort());
    SilentPrompt prompt;
    vexel::NotificationQueue notifications;
    vexel::NotificationListener listener(
        notifications, "ws://127.0.0.1:" + std::to_string(engine.rpcPort()) + "/jsonrpc");
    vexel::DownloadEvents events(rpc, prompt, notifications);
    vexel::Ticker ticker;
    ticker.addJob([&events] { return events.showNext(); });
    vexel::RequestRunner worker(rpc, prompt);
    worker.setTicker(&ticker);
    // The program's rule: the poll goes on while something is active or waiting.
    ticker.setStatusPoll([&rpc] {
        const nlohmann::json stats = rpc.getGlobalStat();
        return !stats.is_object() || vexel::StatusPoll::readCount(stats, "numActive") +
                                             vexel::StatusPoll::readCount(stats, "numWaiting") >
                                         0;
    });
    listener.start();
    worker.start();
    std::this_thread::sleep_for(1s);

    std::vector<double> latenciesMs;
    for (int i = 0; i < kPushes; ++i) {
        const long long before = listedDownloads(observer);
        const auto pushed = Clock::now();
        worker.pushRequest(vexel::AddLink{
            *vexel::DownloadLink::from("http://127.0.0.1:1/file" + std::to_string(i)), {}, false});
        const auto giveUp = pushed + 5s;
        // A pause between looks: back-to-back requests starve the engine's
        // own queue handling.
        while (listedDownloads(observer) <= before && Clock::now() < giveUp) {
            std::this_thread::sleep_for(500us);
        }
        latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pushed).count());
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::printf(
        "push to engine listing: median %.2f ms, 90th percentile %.2f ms, max %.2f ms (%d "
        "pushes)\n",
        latenciesMs[kPushes / 2], latenciesMs[kPushes * 9 / 10], latenciesMs.back(), kPushes);

    // The failed pushes left one notice each, shown one a second; the idle
    // figure is taken once they are dropped.
    std::this_thread::sleep_for(2s);
    while (notifications.takeNextWithNotification()) {
    }
    std::this_thread::sleep_for(2s);
    const double cpuBefore = cpuSeconds();
    const auto idleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    std::printf(
        "idle worker and listener: %.1f ms CPU in %.0f s = %.1f ms per 60 s = %.4f%% of one core\n",
        cpu * 1000, wall, cpu * 1000 * 60 / wall, cpu / wall * 100);
    worker.pushRequest(vexel::Exit{});
    worker.join();
    listener.stop();
    return 0;
}
