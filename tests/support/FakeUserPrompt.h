// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"

namespace vexel::test {

// Stands in for the desktop: records what the core asked to show and answers
// every message box with OK at once.
class FakeUserPrompt : public UserPrompt {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageStyle style;
        int timeoutMs = 0;
        std::chrono::steady_clock::time_point at;
        // Download notices only.
        std::optional<NoticeKind> kind;
        std::string path;
    };

    MessageAnswer messageBox(const std::string& text, const std::string& caption,
                             MessageStyle style) override;
    // Recorded with the message boxes.
    void showMessage(const std::string& text, const std::string& caption,
                     MessageStyle style) override;
    void notify(const std::string& text, int timeoutMs) override;
    // Recorded with the notifications.
    void downloadNotice(const DownloadNotice& notice) override;

    std::vector<Shown> messageBoxes() const;
    std::vector<Shown> notifications() const;
    // Waits until a notification with this text was asked for; its record, or an
    // empty text when none came within the limit.
    Shown waitForNotification(const std::string& text, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Shown> m_messageBoxes;
    std::vector<Shown> m_notifications;
};

}  // namespace vexel::test
