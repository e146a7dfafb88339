// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "core/downloads/TaskRequest.h"

namespace vexel {

class NotificationQueue;
class RpcClient;
class UserPrompt;

// The worker thread: carries out queued requests one at a time in push order,
// and drives the periodic work: the status poll and one engine event about
// once a second, the write-back of changed engine options every ten seconds.
class Worker {
public:
    struct Timing {
        std::chrono::milliseconds statusInterval{1000};
        std::chrono::milliseconds optionInterval{10000};
    };

    Worker(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications,
           std::string confPath, bool developerMode);
    Worker(RpcClient& rpc, UserPrompt& prompt, NotificationQueue& notifications,
           std::string confPath, bool developerMode, Timing timing);
    // Ends a worker that is still running as an Exit request would.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The status poll, called about once a second right before the next engine
    // event is shown. Set before start(). Thread: runs on the worker thread.
    void setStatusPoll(std::function<void()> poll);

    // Starts the thread; requests pushed before wait in the queue.
    void start();
    // Queues a copy and wakes the worker; never waits for the request to run.
    void pushRequest(const TaskRequest& request);
    // Waits without limit for the thread to end at an Exit request.
    void join();

    // Writes the engine's current global options into the engine configuration
    // file; true when it wrote the file. Any thread.
    bool saveEngineOptions();

private:
    void workerLoop();
    void executeRequest(TaskKind kind, const std::string& target);
    void showNextNotification();
    bool writeEngineOptions(const nlohmann::json& options);
    // The next queued request, waiting at most until `deadline`; nothing when
    // none came. Leaves an Exit request at the front of the queue.
    std::optional<TaskRequest> takeRequest(std::chrono::steady_clock::time_point deadline,
                                           bool& exit);

    RpcClient& m_rpc;
    UserPrompt& m_prompt;
    NotificationQueue& m_notifications;
    const std::string m_confPath;
    const bool m_developerMode;
    const Timing m_timing;
    std::function<void()> m_statusPoll;

    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<TaskRequest> m_requestQueue;

    // Serialises the read-modify-write of the file between the worker and the
    // shutdown sequence.
    std::mutex m_confLock;

    // Worker thread only.
    std::chrono::steady_clock::time_point m_lastStatusTick;
    std::chrono::steady_clock::time_point m_lastOptionTick;
    nlohmann::json m_lastOptions;

    std::thread m_workerThread;
};

}  // namespace vexel
