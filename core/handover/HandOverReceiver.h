// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "core/downloads/DownloadOptions.h"
#include "core/downloads/DownloadRequest.h"
#include "core/handover/HandOverRecord.h"

namespace vexel {

class UserPrompt;

// Takes .torrent and .metalink paths and links from `vexel-open`, and
// show-window requests from a second start of the program: listens on a Unix
// stream socket in the runtime folder on a thread of its own, accepts peers of
// this user only, and
// hands every well-formed record (see HandOverRecord.h) to a callback.
// Every peer is accepted at once and served alongside the others, each against
// its own time limit, so silent or slow peers hold up nobody: they are refused
// at their limit, or, when too many are open, the oldest first.
class HandOverReceiver {
public:
    // One accepted record: a path, a link, or a request to show the window.
    // A Download record comes as a Link with its checked options.
    struct Record {
        Record(HandOverKind kind = HandOverKind::Path, std::string text = {},
               DownloadOptions options = {})
            : kind(kind), text(std::move(text)), options(std::move(options)) {}

        HandOverKind kind = HandOverKind::Path;
        std::string text;
        DownloadOptions options;
    };
    // Thread: runs on the receiver's thread; must return quickly (post the
    // record to the user-interface thread).
    using RecordHandler = std::function<void(const Record& record)>;

    static constexpr std::chrono::milliseconds kRecordTimeLimit{2000};

    HandOverReceiver(std::string socketPath, RecordHandler onRecord,
                     std::chrono::milliseconds recordTimeLimit = kRecordTimeLimit);
    ~HandOverReceiver();
    HandOverReceiver(const HandOverReceiver&) = delete;
    HandOverReceiver& operator=(const HandOverReceiver&) = delete;

    // runtimeDir() + "/handover.sock"; empty when there is no private folder.
    static std::string defaultSocketPath();

    // Binds the socket (replacing a stale one) and starts the thread; false,
    // logged, when the socket cannot be made.
    bool start();
    // Stops the thread, joins it and removes the socket.
    void stop();

    const std::string& socketPath() const { return m_socketPath; }

private:
    void run();

    const std::string m_socketPath;
    const RecordHandler m_onRecord;
    const std::chrono::milliseconds m_recordTimeLimit;
    int m_listenFd = -1;
    // Written by stop() to wake the thread out of poll.
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};

// What the main window does with a handed-over path: logs it and queues it when
// it is a .torrent or .metalink file. The user hears that it was queued once
// the engine took it; at once when it is not recognised, or when it waits for
// an engine that is not running.
void takeHandedOverPath(const std::string& text, const RequestSink& pushRequest, UserPrompt& prompt,
                        bool engineOnline);
// The same for a link the receiver took (its scheme and options are already
// checked); one the engine could not take is shown as not recognised.
void takeHandedOverLink(const std::string& url, const DownloadOptions& options,
                        const RequestSink& pushRequest, UserPrompt& prompt, bool engineOnline);

}  // namespace vexel
