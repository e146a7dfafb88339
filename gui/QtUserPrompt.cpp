// SPDX-License-Identifier: MIT
#include "gui/QtUserPrompt.h"
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "core/status/NotificationText.h"
#include "gui/MessageBox.h"
#include "platform/dbus/DesktopNotifier.h"

namespace vexel {

namespace {

// The answer a waiting thread receives.
struct PendingAnswer {
    std::mutex lock;
    std::condition_variable answered;
    std::optional<MessageAnswer> answer;

    // The first answer stays and later ones are ignored. A Responder that has delivered the user's
    // choice sends Cancel as it is destroyed, and that must not replace the choice.
    void deliver(MessageAnswer value) {
        {
            const std::lock_guard guard(lock);
            if (!answer) {
                answer = value;
            }
        }
        // Called after the lock is released, so the woken thread need not wait for it.
        answered.notify_all();
    }

    MessageAnswer wait() {
        std::unique_lock guard(lock);
        // The condition is tested before sleeping, so an answer delivered before the wait began is
        // not missed, and a spurious wakeup goes back to sleep.
        answered.wait(guard, [this] { return answer.has_value(); });
        return *answer;
    }
};

// Travels inside the queued call. If the call is dropped before it runs (its
// context went away), the last copy answers Cancel so the caller never hangs.
class Responder {
public:
    explicit Responder(std::shared_ptr<PendingAnswer> pending) : m_pending(std::move(pending)) {}
    ~Responder() { m_pending->deliver(MessageAnswer::Cancel); }
    // A copy would send its own Cancel when it ended, perhaps while the box is still open.
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void deliver(MessageAnswer answer) { m_pending->deliver(answer); }

private:
    std::shared_ptr<PendingAnswer> m_pending;
};

}  // namespace

QtUserPrompt::QtUserPrompt(QWidget* owner, DesktopNotifier& notifier)
    : m_owner(owner), m_notifier(notifier) {}

MessageAnswer QtUserPrompt::messageBox(const std::string& text, const std::string& caption,
                                       MessageStyle style) {
    QWidget* owner = m_owner;
    // A queued call runs on the owner's thread, so waiting for it there would block the very
    // thread that has to show the box.
    if (QThread::currentThread() == owner->thread()) {
        return showMessageBox(owner, text, caption, style);
    }
    // Shared with the responder: the waiting thread may return while deliver is still inside
    // notify_all, and the condition variable must last until that ends.
    auto pending = std::make_shared<PendingAnswer>();
    auto responder = std::make_shared<Responder>(pending);
    QMetaObject::invokeMethod(
        owner,
        [owner, responder, text, caption, style] {
            responder->deliver(showMessageBox(owner, text, caption, style));
        },
        Qt::QueuedConnection);
    // Gives up this thread's copy before waiting. With it held, a dropped call would not destroy
    // the last Responder, no Cancel would come and the wait would never end.
    responder.reset();
    return pending->wait();
}

void QtUserPrompt::showMessage(const std::string& text, const std::string& caption,
                               MessageStyle style) {
    QWidget* owner = m_owner;
    QMetaObject::invokeMethod(
        owner,
        [owner, text, caption, style] {
            // Window-modal and not waited for, so exit can close it at once.
            QMessageBox* box = makeMessageBox(owner, text, caption, style);
            // Nothing else keeps the pointer, so the box deletes itself once closed.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::QueuedConnection);
}

void QtUserPrompt::notify(const std::string& text, int timeoutMs) {
    const QString shown = QString::fromStdString(cutNotificationText(text));
    DesktopNotifier* notifier = &m_notifier;
    QMetaObject::invokeMethod(
        m_owner, [notifier, shown, timeoutMs] { notifier->notify(shown, timeoutMs); },
        Qt::QueuedConnection);
}

void QtUserPrompt::downloadNotice(const DownloadNotice& notice) {
    // Read when the notice arrives, on the calling thread: a notice already queued is still shown
    // if the user turns notices off afterwards.
    if (!m_downloadNotices) {
        return;
    }
    DownloadNotice shown = notice;
    shown.text = cutNotificationText(notice.text);
    DesktopNotifier* notifier = &m_notifier;
    QMetaObject::invokeMethod(
        m_owner, [notifier, shown] { notifier->notifyDownload(shown); }, Qt::QueuedConnection);
}

}  // namespace vexel
