// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forwarder/LinkRequest.h"

namespace vexel {

// The browser extension's native-messaging host: checks each message the
// browser passes on and hands an acceptable link over. A message is one JSON
// object {"type":"add","url":...} with optional "referer", "cookie",
// "userAgent" and "fileName" strings and "cookies", the browser's cookies for
// the link with their scope; nothing else is ever taken, so a page
// that gets the extension to send something can still only ask for a download.
// The answer is {"ok":true} or {"ok":false,"error":"..."}.
class NativeMessagingHost {
public:
    static constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
    // A second identical request within this time is answered but not added:
    // the context menu and the download capture can both fire for one click.
    static constexpr std::chrono::seconds kRepeatWindow{5};

    struct HandOverResult {
        bool accepted = false;
        // Why not, when not accepted.
        std::string error;
    };
    using HandOver = std::function<HandOverResult(const LinkRequest&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A checked request, or why the message was refused.
    struct Check {
        std::optional<LinkRequest> request;
        std::string error;
    };

    // `recentFile`, when not empty, keeps the recent requests between runs:
    // browsers start the host afresh for every one-off message.
    explicit NativeMessagingHost(HandOver handOver, std::string recentFile = {},
                                 Clock clock = std::chrono::steady_clock::now);

    // True when one of the browser's arguments names our extension: Chromium
    // passes the caller's origin, Firefox the manifest's path and the add-on id.
    static bool callerAllowed(const std::vector<std::string>& arguments);
    static Check checkMessage(std::string_view message);

    // The JSON answer to one message.
    std::string answer(std::string_view message);
    // Answers frames on `inFd` into `outFd` until the stream ends. 0 at a clean
    // end, 1 when it had to stop (a frame too long, a broken stream).
    int run(int inFd, int outFd);

private:
    bool seenRecently(std::size_t key, std::chrono::steady_clock::time_point now);
    void remember(std::size_t key, std::chrono::steady_clock::time_point now);
    void loadRecent();
    void saveRecent() const;

    HandOver m_handOver;
    std::string m_recentFile;
    Clock m_clock;
    // A hash of each accepted request (never its cookies in the clear) and when.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> m_recent;
};

}  // namespace vexel
