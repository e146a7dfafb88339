// SPDX-License-Identifier: MIT
#include "ui/QtUserPrompt.h"
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <QThread>
#include <QWidget>

#include "i18n/ShowMessageBox.h"
#include "ui/BalloonText.h"
#include "ui/DesktopNotifier.h"

namespace vexel {

namespace {

// The answer a waiting thread receives.
struct PendingAnswer {
    std::mutex lock;
    std::condition_variable answered;
    std::optional<int> answer;

    void deliver(int value) {
        {
            const std::lock_guard guard(lock);
            // The first answer wins. After a real answer the Responder's destructor still delivers
            // Cancel, which must not replace it.
            if (!answer) {
                answer = value;
            }
        }
        answered.notify_all();
    }

    int wait() {
        std::unique_lock guard(lock);
        // The predicate covers an answer delivered before the wait began, as well as spurious
        // wake-ups.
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
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void deliver(int answer) { m_pending->deliver(answer); }

private:
    // Shared with the waiting thread, so the mutex and condition outlive whichever side finishes
    // first.
    std::shared_ptr<PendingAnswer> m_pending;
};

}  // namespace

QtUserPrompt::QtUserPrompt(QWidget* owner, DesktopNotifier& notifier)
    : m_owner(owner), m_notifier(notifier) {}

int QtUserPrompt::messageBox(const std::string& text, const std::string& caption, int style) {
    QWidget* owner = m_owner;
    // On the owner's own thread the box is shown directly: waiting here for a queued call would
    // block the event loop that has to run it.
    if (QThread::currentThread() == owner->thread()) {
        return ShowMessageBox(owner, text, caption, style);
    }
    auto pending = std::make_shared<PendingAnswer>();
    // Held by shared_ptr because Responder cannot be copied, while copies of the lambda must share
    // one.
    auto responder = std::make_shared<Responder>(pending);
    QMetaObject::invokeMethod(
        owner,
        [owner, responder, text, caption, style] {
            responder->deliver(ShowMessageBox(owner, text, caption, style));
        },
        Qt::QueuedConnection);
    // Gives up this thread's reference before waiting. If it were kept, a dropped call would not
    // destroy the Responder, no Cancel would come and wait() would never return.
    responder.reset();
    return pending->wait();
}

// Returns without waiting for the balloon. The text is cut and converted on the calling thread and
// captured by value; the notifier is captured as a bare pointer, so it must still exist when the
// owner's thread runs the call.
void QtUserPrompt::balloon(const std::string& text, int timeoutMs) {
    const QString shown = QString::fromStdString(cutBalloonText(text));
    DesktopNotifier* notifier = &m_notifier;
    QMetaObject::invokeMethod(
        m_owner, [notifier, shown, timeoutMs] { notifier->notify(shown, timeoutMs); },
        Qt::QueuedConnection);
}

}  // namespace vexel
