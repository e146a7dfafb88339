// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "core/handover/HandOverRecord.h"

namespace vexel {

// The sending side of the hand-over socket: one record per connection. Used by
// `vexel-open`, and by a second start of the program to show the first one's
// window.
class HandOverClient {
public:
    enum class Result {
        Accepted,
        // The main program took the connection but refused the record, or the
        // record could not be sent whole; or the path was too long to send.
        Refused,
        // The record was sent but no answer came in time: the main program is
        // stuck, and may still take it once it runs on.
        NoAnswer,
        // Nothing accepts connections on the socket.
        NoReceiver,
    };

    static constexpr std::chrono::milliseconds kReplyTimeLimit{5000};

    explicit HandOverClient(std::string socketPath);

    // Sends `path` and waits for the main program's answer; each step gives up
    // after kReplyTimeLimit without progress. A path the record cannot carry
    // (empty, or longer than kHandOverMaxPathBytes) is refused without
    // connecting.
    Result send(const std::string& path) const;
    // Sends a link (see hasLinkScheme); one the record cannot carry (another
    // scheme, or longer than kHandOverMaxLinkBytes) is refused without
    // connecting.
    Result sendLink(const std::string& url) const;
    // Sends a link with its options as a Download record's JSON object (see
    // HandOverRecord.h); the receiver checks it. One longer than
    // kHandOverMaxDownloadBytes is refused without connecting.
    Result sendDownload(const std::string& object) const;
    // Asks the running program to show and raise its window.
    Result showWindow() const;

private:
    int connectToReceiver() const;
    Result sendRecord(const std::string& record) const;
    Result sendTyped(HandOverKind kind, const std::string& text) const;

    std::string m_socketPath;
};

}  // namespace vexel
