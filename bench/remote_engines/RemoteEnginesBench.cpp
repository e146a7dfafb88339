// SPDX-License-Identifier: MIT
// Prints what keeping engines of other machines costs this process: resident
// memory and threads with one engine and with five, each a live aria2c over
// TLS (its certificate trusted through a CA file made by openssl), watched
// and listened to as the program does; the CPU the five take while idle; and
// memory and threads with as many engines as the program keeps at most.
// Figures only, no verdict.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

#include "core/engine/RemoteEngine.h"
#include "core/settings/EngineProfileList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TlsTestEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEngines = 5;

// A /proc/self/status member in kB (or a count for Threads).
long statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

double processCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

bool allOnline(const std::vector<std::unique_ptr<vexel::RemoteEngine>>& remotes) {
    for (const auto& remote : remotes) {
        if (remote->status().state != vexel::EngineState::Online) {
            return false;
        }
    }
    return true;
}

void waitOnline(const std::vector<std::unique_ptr<vexel::RemoteEngine>>& remotes) {
    for (int i = 0; i < 200 && !allOnline(remotes); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    if (!allOnline(remotes)) {
        std::printf("warning: not every engine came online\n");
    }
}

void printFigures(const char* what) {
    std::printf("%-34s RSS %6ld kB  threads %3ld\n", what, statusField("VmRSS"),
                statusField("Threads"));
}

}  // namespace

int main() {
    // As vexel's own main does.
    mallopt(M_ARENA_MAX, 2);
    vexel::test::Sandbox sandbox;
    std::vector<std::unique_ptr<vexel::test::TlsTestEngine>> engines;
    for (int i = 0; i < kEngines; ++i) {
        engines.push_back(std::make_unique<vexel::test::TlsTestEngine>(
            sandbox.path("engine" + std::to_string(i))));
        if (!engines.back()->engine.start()) {
            std::printf("aria2c did not start\n");
            return 1;
        }
    }
    vexel::test::FakeUserPrompt prompt;
    std::vector<std::unique_ptr<vexel::RemoteEngine>> remotes;
    const auto keep = [&](int index) {
        const vexel::test::TlsTestEngine& engine = *engines[static_cast<std::size_t>(index)];
        remotes.push_back(std::make_unique<vexel::RemoteEngine>(
            "engine" + std::to_string(index), engine.endpoint(vexel::CertificateTrust::CaFile),
            engine.engine.secret(), prompt));
        remotes.back()->start();
    };

    printFigures("no engine of another machine");
    keep(0);
    waitOnline(remotes);
    std::this_thread::sleep_for(3s);
    printFigures("one engine, online");
    const long one = statusField("VmRSS");
    for (int i = 1; i < kEngines; ++i) {
        keep(i);
    }
    waitOnline(remotes);
    std::this_thread::sleep_for(3s);
    printFigures("five engines, online");
    const long five = statusField("VmRSS");
    std::printf("five engines over one: %+ld kB\n", five - one);

    const double cpuStart = processCpuMs();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(30s);
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() / 60;
    std::printf("five idle engines: %.1f ms CPU per minute (watch every 10 s, events kept open)\n",
                (processCpuMs() - cpuStart) / minutes);

    // Up to the most the program keeps, the others away (nothing listens on
    // port 9): what a full engines file costs whatever it lists.
    const long threadsFive = statusField("Threads");
    vexel::EngineEndpoint away;
    away.port = 9;
    while (remotes.size() < vexel::EngineProfileList::kRemoteLimit) {
        remotes.push_back(std::make_unique<vexel::RemoteEngine>(
            "away" + std::to_string(remotes.size()), away, "secret", prompt));
        remotes.back()->start();
    }
    std::this_thread::sleep_for(3s);
    printFigures("the most kept, those added away");
    std::printf("threads per engine: %.1f\n",
                static_cast<double>(statusField("Threads") - threadsFive) /
                    static_cast<double>(remotes.size() - kEngines));
    for (auto& remote : remotes) {
        remote->stop();
    }
    return 0;
}
