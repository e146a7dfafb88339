// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace vexel {

// Where an event connection hands what it receives and what it has to say:
// kept as plain callbacks so the TLS module needs nothing of the program's
// logger or queue.
struct EventSink {
    // A text message from the engine. Thread: the listener's thread.
    std::function<void(const std::string& payload)> message;
    // A line for the developer log. Thread: the listener's thread.
    std::function<void(const std::string& line)> log;
};

// What the notification listener's thread drives, ws:// or wss://.
struct EventConnection {
    virtual ~EventConnection() = default;
    virtual void setUp() = 0;
    // The thread's body: connects, then runs the event loop until close().
    virtual void threadNotify() = 0;
    // Any thread: the work is posted to the listener's thread.
    virtual void postClose() = 0;
    virtual void postReconnect(std::string address) = 0;

    std::atomic<bool> stopping{false};
    std::atomic<bool> open{false};
};

}  // namespace vexel
