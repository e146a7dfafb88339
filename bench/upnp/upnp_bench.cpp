// SPDX-License-Identifier: MIT
// Times the UPnP part of start-up. Run through run_upnp_bench.sh, which puts it
// in a network namespace with or without a gateway.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/upnp/UpnpMapper.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string label = argc > 1 ? argv[1] : "here";
    // At least one run, because the means below divide by this number: "0", a negative number or
    // text that atoi reads as 0 all become 1. Without the argument there are three runs.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> initTimes;
    double deleteTotal = 0;
    for (int run = 0; run < runs; ++run) {
        // A new mapper for every run, so that no run starts with what an earlier one kept in its
        // object.
        vexel::UpnpMapper mapper;
        const auto start = Clock::now();
        const int status = mapper.initUpnp();
        initTimes.push_back(millisecondsSince(start));
        const auto deleteStart = Clock::now();
        // Called whatever status initUpnp gave, and timed apart from it, so its mean covers runs
        // without a mapping too.
        mapper.deletePortMapping();
        deleteTotal += millisecondsSince(deleteStart);
        std::printf("InitUpnp, %s, run %d: %.0f ms (status %d)\n", label.c_str(), run + 1,
                    initTimes.back(), status);
    }
    double sum = 0;
    double worst = 0;
    for (double time : initTimes) {
        sum += time;
        worst = std::max(worst, time);
    }
    std::printf(
        "InitUpnp, %s: mean %.0f ms, worst %.0f ms over %d runs; DeletePortMapping mean %.1f ms\n",
        label.c_str(), sum / runs, worst, runs, deleteTotal / runs);
    return 0;
}
