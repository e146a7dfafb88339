// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/settings/TrackerListFetcher.h"

namespace vexel {

// One tracker-list download at a time on a thread of its own, so the window
// that asked for it never waits for the network. The thread is joined before
// the next download starts and by stop(), which ends a running transfer.
class TrackerListDownload {
public:
    using Done = std::function<void(const TrackerFetchResult& result)>;

    // `caFile` replaces the system's certificate authorities when not empty.
    explicit TrackerListDownload(std::string caFile = {});
    ~TrackerListDownload();

    // Thread: `done` runs on the download's thread.
    void start(const std::string& url, Done done);
    // Ends a running transfer and waits for its thread; `done` has run or
    // never will once this returns.
    void stop();

private:
    void join();

    TrackerListFetcher m_fetcher;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
};

}  // namespace vexel
