// SPDX-License-Identifier: MIT
// Hand-over latency: from starting vexel-open to the path arriving in a
// running receiver, and vexel-open's own run time, over 50 runs each.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/handover/HandOverReceiver.h"

// Starts the given program 50 times, one run after another, each with its own path, and takes two
// times per run: until the path reaches the receiver and until the process has exited. The
// callback runs on the receiver's thread and shares `arrivals` with main under `lock`, with
// `arrived` waking main. The environment is prepared before the receiver and the children exist,
// and `environ` hands it on to each child.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 50;

double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// Sorts its own copy, which must not be empty. With 50 samples the median is index 25 and p90
// index 45.
void print(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    std::printf("%-46s median %7.2f ms  p90 %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n",
                what, samples[samples.size() / 2], samples[samples.size() * 9 / 10],
                samples.front(), samples.back(), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-vexel-open\n", argv[0]);
        return 2;
    }
    // A writable array, because mkdtemp puts the name it made in place of the X's.
    char pattern[] = "/tmp/vexel-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::string root = pattern;
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    // No message box may wait for a click.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    // Declared before the receiver, whose callback holds references to these three, so they are
    // destroyed after it.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Clock::time_point> arrivals;
    vexel::HandOverReceiver receiver(vexel::HandOverReceiver::defaultSocketPath(),
                                     [&](const vexel::HandOverReceiver::Record&) {
                                         // Thread: the receiver's thread.
                                         const std::lock_guard guard(lock);
                                         // Stamped on the receiver's thread, so the time main
                                         // takes to wake up is not counted.
                                         arrivals.push_back(Clock::now());
                                         arrived.notify_one();
                                     });
    if (!receiver.start()) {
        return 1;
    }

    std::vector<double> toArrival;
    std::vector<double> ownTime;
    for (int run = 0; run < kRuns; ++run) {
        const std::string path = "/tmp/bench" + std::to_string(run) + ".torrent";
        // The argument array needs non-const pointers; `path` outlives the spawn call that reads
        // them.
        char* args[] = {argv[1], const_cast<char*>(path.c_str()), nullptr};
        const auto start = Clock::now();
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0) {
            return 1;
        }
        {
            std::unique_lock guard(lock);
            // The condition is checked before sleeping, so a path that arrived earlier is not
            // missed. Run 0 waits for exactly 1 arrival, run 1 for 2: each run has to deliver one
            // record.
            if (!arrived.wait_for(guard, std::chrono::seconds(10),
                                  [&] { return arrivals.size() == std::size_t(run + 1); })) {
                std::fprintf(stderr, "run %d: the path did not arrive\n", run);
                return 1;
            }
            toArrival.push_back(milliseconds(arrivals.back() - start));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read after both the arrival and the exit, so it is never below the same run's arrival
        // time.
        ownTime.push_back(milliseconds(Clock::now() - start));
    }
    receiver.stop();
    std::filesystem::remove_all(root);

    print("vexel-open started -> path in the receiver", toArrival);
    print("vexel-open run time (start to exit)", ownTime);
    return 0;
}
