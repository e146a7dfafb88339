// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "core/downloads/FileChoice.h"
#include "core/downloads/TaskRequest.h"

namespace vexel {

class DownloadHistory;
class NotificationQueue;
class RpcClient;
class UserPrompt;

// The worker thread: carries out queued requests one at a time in push order,
// and drives the periodic work: the status poll and one engine event about
// once a second, the write-back of changed engine options every ten seconds.
//
// Links wait in the queue while the engine is offline and reach it once it is
// back. The periodic work stops while the engine has nothing to do, so an idle
// program does not wake; wake() starts it again.
class Worker {
public:
    struct Timing {
        std::chrono::milliseconds statusInterval{1000};
        std::chrono::milliseconds optionInterval{10000};
        // The pause before a request that found no engine is tried again.
        std::chrono::milliseconds retryInterval{1000};
    };
    // The status poll: true while the engine has active or waiting downloads
    // (the poll goes on), false when it is idle.
    using StatusPoll = std::function<bool()>;
    // A paused torrent download of several files waits for the user's pick,
    // which comes back as a ChooseFiles request.
    using FileChoiceHandler = std::function<void(const FileChoice&)>;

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
    void setStatusPoll(StatusPoll poll);
    // Where finished and failed downloads are kept. Set before start().
    void setHistory(DownloadHistory* history);

    // Thread: the handler runs on the worker thread. Set before start().
    void setFileChoiceHandler(FileChoiceHandler handler);
    // Whether torrents and magnet links added from now on wait for the user's
    // choice of files. Any thread.
    void setChooseFiles(bool on);

    // Starts the thread; requests pushed before wait in the queue.
    void start();
    // Queues a copy and wakes the worker; never waits for the request to run.
    void pushRequest(const TaskRequest& request);
    // Waits without limit for the thread to end at an Exit request.
    void join();
    // Starts the periodic work again within one tick. Any thread.
    void wake();
    // Whether links can reach the engine now. Any thread.
    void setEngineOnline(bool online);
    bool engineOnline() const;

    // Writes the engine's current global options into the engine configuration
    // file; true when it wrote the file. Any thread.
    bool saveEngineOptions();

private:
    void workerLoop();
    // Carries out one request; false when it found no engine and waits, with
    // what is left of it.
    bool executeRequest(TaskRequest& request);
    bool addBatch(TaskRequest& request);
    // With the file choice on: a torrent's files are offered now, a magnet
    // link's once its metadata has come.
    void awaitFileChoice(const std::string& target, const std::string& gid);
    void tellRefused(const std::string& reason);
    // A paused download the worker added for the user's choice: a single file
    // starts at once, several go to the handler.
    void offerFiles(const std::string& gid);
    // Offers the downloads that follow finished metadata downloads.
    void checkAwaitedMetadata();
    // False when the engine did not answer and the choice waits.
    bool applyFileChoice(const TaskRequest& request);
    void showNextNotification();
    void runPeriodicWork(std::chrono::steady_clock::time_point now);
    bool writeEngineOptions(const nlohmann::json& options);
    // The next request to carry out, waiting at most until `deadline`; nothing
    // when none came. Leaves an Exit request at the front of the queue.
    std::optional<TaskRequest> takeRequest(std::chrono::steady_clock::time_point deadline,
                                           bool& exit);
    // Puts a request that found no engine back at the front.
    void putBack(TaskRequest request);

    RpcClient& m_rpc;
    UserPrompt& m_prompt;
    NotificationQueue& m_notifications;
    const std::string m_confPath;
    const bool m_developerMode;
    const Timing m_timing;
    StatusPoll m_statusPoll;
    DownloadHistory* m_history = nullptr;
    FileChoiceHandler m_fileChoiceHandler;
    std::atomic<bool> m_chooseFiles{false};

    mutable std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<TaskRequest> m_requestQueue;
    bool m_online = true;
    bool m_wakeRequested = false;
    std::chrono::steady_clock::time_point m_retryAfter;

    // Serialises the read-modify-write of the file between the worker and the
    // shutdown sequence.
    std::mutex m_confLock;

    // Worker thread only.
    bool m_polling = true;
    bool m_wasOnline = false;
    bool m_sessionChanged = false;
    std::chrono::steady_clock::time_point m_lastStatusTick;
    std::chrono::steady_clock::time_point m_lastOptionTick;
    nlohmann::json m_lastOptions;
    // Magnet links' metadata downloads whose follow-up waits to be offered.
    std::vector<std::string> m_awaitedMetadata;

    std::thread m_workerThread;
};

}  // namespace vexel
