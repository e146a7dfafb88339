// SPDX-License-Identifier: MIT
#include "tests/support/FakeUserPrompt.h"
#include <algorithm>

namespace vexel::test {

// Thread: called on the worker thread.
MessageAnswer FakeUserPrompt::messageBox(const std::string& text, const std::string& caption,
                                         MessageStyle style) {
    // Goes through showMessage(), so both kinds of box end up in one list in the order they were
    // asked for.
    showMessage(text, caption, style);
    return MessageAnswer::Ok;
}

// Thread: called on the worker thread.
void FakeUserPrompt::showMessage(const std::string& text, const std::string& caption,
                                 MessageStyle style) {
    {
        const std::lock_guard guard(m_lock);
        m_messageBoxes.push_back({text, caption, style, 0, std::chrono::steady_clock::now()});
    }
    // The lock is already released here, so a woken waiter can take it straight away.
    m_changed.notify_all();
}

// Thread: called on the worker thread.
void FakeUserPrompt::notify(const std::string& text, int timeoutMs) {
    {
        const std::lock_guard guard(m_lock);
        // Caption and style stay at their empty values, and kind stays unset, which tells this
        // record from a download notice.
        m_notifications.push_back({text, {}, {}, timeoutMs, std::chrono::steady_clock::now()});
    }
    m_changed.notify_all();
}

// Thread: called on the worker thread.
void FakeUserPrompt::downloadNotice(const DownloadNotice& notice) {
    {
        const std::lock_guard guard(m_lock);
        m_notifications.push_back({notice.text,
                                   {},
                                   {},
                                   notice.timeoutMs,
                                   std::chrono::steady_clock::now(),
                                   notice.kind,
                                   notice.path});
    }
    m_changed.notify_all();
}

std::vector<FakeUserPrompt::Shown> FakeUserPrompt::messageBoxes() const {
    // The list is copied under the lock, so the caller can go through it while the worker thread
    // adds more.
    const std::lock_guard guard(m_lock);
    return m_messageBoxes;
}

std::vector<FakeUserPrompt::Shown> FakeUserPrompt::notifications() const {
    const std::lock_guard guard(m_lock);
    return m_notifications;
}

FakeUserPrompt::Shown FakeUserPrompt::waitForNotification(const std::string& text,
                                                          std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_lock);
    Shown found;
    // The condition is tested before the first wait, so a notification that arrived earlier counts
    // too. Message boxes also wake the waiter, which then looks again and goes on waiting. Of
    // several with the same text, the oldest is returned.
    m_changed.wait_for(lock, limit, [&] {
        const auto match = std::find_if(m_notifications.begin(), m_notifications.end(),
                                        [&](const Shown& shown) { return shown.text == text; });
        if (match == m_notifications.end()) {
            return false;
        }
        // Copied while the lock is held, because a later push_back may move the records. On a
        // timeout, found keeps its empty text.
        found = *match;
        return true;
    });
    return found;
}

}  // namespace vexel::test
