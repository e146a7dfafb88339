// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/downloads/CategorySorter.h"
#include "core/downloads/DownloadRequest.h"
#include "core/downloads/FileChoice.h"
#include "core/downloads/LinkSubmission.h"

namespace vexel {

class RpcClient;
class Ticker;
class UserPrompt;

// The thread that carries out one engine's queued requests one at a time in
// push order, and runs its ticker's ticks between them.
//
// Links wait in the queue while the engine is offline and reach it once it is
// back; a request that finds no engine goes back to the front. With the file
// choice on, torrents are added paused and their files offered to a handler
// first; the user's pick comes back as a ChooseFiles request.
class RequestRunner {
public:
    struct Timing {
        // The pause before a request that found no engine is tried again.
        std::chrono::milliseconds retryInterval{1000};
    };
    // A paused torrent download of several files waits for the user's pick,
    // which comes back as a ChooseFiles request.
    using FileChoiceHandler = std::function<void(const FileChoice&)>;
    // Whether a download added now goes in paused and stays paused after
    // its files were chosen, to start when a schedule opens the queue.
    using HoldQuery = std::function<bool()>;
    // A download added with a start time, to be unpaused then
    // (Scheduler::startAt).
    using StartPlanner = std::function<void(const std::string& gid, std::time_t when)>;

    RequestRunner(RpcClient& rpc, UserPrompt& prompt);
    RequestRunner(RpcClient& rpc, UserPrompt& prompt, Timing timing);
    // Ends a runner that is still running as an Exit request would.
    ~RequestRunner();
    RequestRunner(const RequestRunner&) = delete;
    RequestRunner& operator=(const RequestRunner&) = delete;

    // The ticker whose ticks run on this thread while the engine is online;
    // magnet links' files are offered at its pace. Set before start().
    void setTicker(Ticker* ticker);
    // Thread: the handler runs on the runner's thread. Set before start().
    void setFileChoiceHandler(FileChoiceHandler handler);
    // Whether torrents and magnet links added from now on wait for the user's
    // choice of files. Any thread.
    void setChooseFiles(bool on);
    // Thread: the query runs on the runner's thread. Set before start().
    void setHoldQuery(HoldQuery query);
    // Where new downloads are sorted by category; null sorts nothing. Before
    // start(); outlives the runner.
    void setCategorySorter(CategorySorter* sorter) { m_categories = sorter; }
    // Thread: the planner runs on the runner's thread. Set before start().
    void setStartPlanner(StartPlanner planner);

    // Starts the thread; requests pushed before wait in the queue.
    void start();
    // Queues a copy and wakes the thread (and the ticker); never waits for the
    // request to run.
    void pushRequest(const DownloadRequest& request);
    // Waits without limit for the thread to end at an Exit request.
    void join();
    // Starts the ticker's ticks again within one tick. Any thread.
    void wake();
    // Whether links can reach the engine now. Any thread.
    void setEngineOnline(bool online);
    bool engineOnline() const;

private:
    void run();
    // Carries out one request; false when it found no engine and waits, with
    // what is left of it.
    bool execute(DownloadRequest& request);
    bool addLink(const AddLink& request);
    bool addBatch(AddBatch& request);
    // The link's options with its category's folder, and its category.
    std::pair<DownloadOptions, CategoryPlan> sorted(const DownloadLink& link,
                                                    const DownloadOptions& options,
                                                    const std::string& chosen) const;
    // False when the engine did not answer and the choice waits.
    bool chooseFiles(const ChooseFiles& request);
    void tellRefused(const std::string& reason);
    AddMode addMode(const DownloadOptions& options) const;
    // Hands a download added with a start time to the planner.
    void planStart(const std::string& gid, const DownloadLink& link, const DownloadOptions& options,
                   AddMode mode);
    // A paused download whose files are settled starts, unless held.
    bool startChosen(const std::string& gid);
    // With the file choice on: a torrent's files are offered now, a magnet
    // link's once its metadata has come.
    void awaitFileChoice(const DownloadLink& link, const std::string& gid);
    // A paused download added for the user's choice: a single file starts at
    // once, several go to the handler.
    void offerFiles(const std::string& gid);
    // Offers the downloads that follow finished metadata downloads; true
    // while some are still awaited.
    bool checkAwaitedMetadata();
    // The next request to carry out, waiting at most until `deadline`; nothing
    // when none came. Leaves an Exit request at the front of the queue.
    std::optional<DownloadRequest> takeRequest(std::chrono::steady_clock::time_point deadline,
                                               bool& exit);
    // Puts a request that found no engine back at the front.
    void putBack(DownloadRequest request);

    RpcClient& m_rpc;
    UserPrompt& m_prompt;
    const Timing m_timing;
    Ticker* m_ticker = nullptr;
    FileChoiceHandler m_fileChoiceHandler;
    std::atomic<bool> m_chooseFiles{false};
    HoldQuery m_holdQuery;
    CategorySorter* m_categories = nullptr;
    StartPlanner m_startPlanner;

    mutable std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<DownloadRequest> m_requestQueue;
    bool m_online = true;
    bool m_wakeRequested = false;
    // The engine came online since the runner last looked: the status poll
    // goes out at once, so the first speed shows as soon as it listens.
    bool m_cameOnline = false;
    std::chrono::steady_clock::time_point m_retryAfter;

    // Runner's thread only.
    bool m_sessionChanged = false;
    // Magnet links' metadata downloads whose follow-up waits to be offered.
    std::vector<std::string> m_awaitedMetadata;
    // Added with a start time and waiting for the user's choice of files:
    // the choice leaves them paused.
    std::set<std::string> m_plannedChoices;

    std::thread m_thread;
};

}  // namespace vexel
