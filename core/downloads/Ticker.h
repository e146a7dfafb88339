// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace vexel {

// The periodic work of one engine: once an interval the status poll, then
// each paced job (one engine event shown, magnet links' files offered, the
// option write-back). The ticks stop once the engine is idle and nothing of
// the jobs waits, so an idle program does not wake; wake() starts them again.
//
// The ticker has no thread: the request runner it is handed to runs its ticks
// between requests, and only while the engine is online.
class Ticker {
public:
    using Clock = std::chrono::steady_clock;
    // The status poll: true while the engine has active or waiting downloads
    // (the ticks go on), false when it is idle.
    using StatusPoll = std::function<bool()>;
    // One step of paced work; true while more of it waits.
    using Job = std::function<bool()>;

    explicit Ticker(std::chrono::milliseconds interval = std::chrono::seconds(1));
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // Set before the runner starts. Thread: runs on the runner's thread.
    void setStatusPoll(StatusPoll poll);
    // Run after the poll in the order added. Set before the runner starts.
    // Thread: runs on the runner's thread.
    void addJob(Job job);
    // How the runner's thread is woken; set by the runner.
    void setWakeUp(std::function<void()> wakeUp);

    // Starts the ticks again within one interval. Any thread.
    void wake();

    // Runner's thread only: the first tick one interval after `now`.
    void start(Clock::time_point now);
    // Runner's thread only: when the next tick is due; max() while stopped.
    Clock::time_point due() const;
    // Runner's thread only: ticks that stopped are due at once.
    void resume(Clock::time_point now);
    // Runner's thread only: the next tick is due at once, stopped or not.
    void dueNow(Clock::time_point now);
    // Runner's thread only: the tick, when it is due at `now`.
    void run(Clock::time_point now);

private:
    const std::chrono::milliseconds m_interval;
    StatusPoll m_statusPoll;
    std::vector<Job> m_jobs;
    std::function<void()> m_wakeUp;
    // Runner's thread only.
    bool m_running = true;
    Clock::time_point m_lastTick;
};

}  // namespace vexel
