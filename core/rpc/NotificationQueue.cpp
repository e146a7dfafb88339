// SPDX-License-Identifier: MIT
#include "core/rpc/NotificationQueue.h"
#include <utility>

namespace vexel {

// Takes no lock, and push() reads m_onEvent without one, so it must not run beside push().
void NotificationQueue::setOnEvent(std::function<void()> onEvent) {
    m_onEvent = std::move(onEvent);
}

void NotificationQueue::push(EngineNotification notification) {
    if (notificationTextKey(notification.event)) {
        // The lock is let go before m_onEvent runs, so the callback may call size() or
        // takeNextWithNotification() without blocking on itself.
        const std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(notification));
    }
    // Every event counts, a start too: it wakes an idle status poll.
    if (m_onEvent) {
        m_onEvent();
    }
}

std::optional<EngineNotification> NotificationQueue::takeNextWithNotification() {
    const std::lock_guard guard(m_lock);
    if (m_queue.empty()) {
        return std::nullopt;
    }
    // Moved out first, because pop_front() destroys the element.
    EngineNotification front = std::move(m_queue.front());
    m_queue.pop_front();
    return front;
}

std::size_t NotificationQueue::size() const {
    const std::lock_guard guard(m_lock);
    return m_queue.size();
}

}  // namespace vexel
