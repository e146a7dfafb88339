// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "platform/UserPrompt.h"

class QWidget;

namespace vexel {

class DesktopNotifier;

// The desktop side of UserPrompt: every call is carried to the user-interface
// thread. A question asked on another thread blocks that thread until the user
// answers; on the user-interface thread it is shown directly. A message shown
// with showMessage never blocks its caller.
class QtUserPrompt : public UserPrompt {
public:
    // `owner` is the boxes' parent and the context of the queued calls; it
    // outlives every thread that calls. A call still queued when it goes is
    // dropped: a box then answers Cancel.
    QtUserPrompt(QWidget* owner, DesktopNotifier& notifier);

    // Thread: any thread.
    MessageAnswer messageBox(const std::string& text, const std::string& caption,
                             MessageStyle style) override;
    // Thread: any thread.
    void showMessage(const std::string& text, const std::string& caption,
                     MessageStyle style) override;
    // Thread: any thread.
    void notify(const std::string& text, int timeoutMs) override;
    // Thread: any thread. Nothing is shown while download notices are off.
    void downloadNotice(const DownloadNotice& notice) override;
    // The user's choice: a notice for every finished and failed download, or
    // none. Notices about the engine and about links handed over stay.
    void setDownloadNotices(bool shown) { m_downloadNotices = shown; }

private:
    QWidget* const m_owner;
    DesktopNotifier& m_notifier;
    std::atomic<bool> m_downloadNotices{true};
};

}  // namespace vexel
