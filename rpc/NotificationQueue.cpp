// SPDX-License-Identifier: MIT
#include "rpc/NotificationQueue.h"
#include <utility>

namespace vexel {

// Holds engine events in arrival order behind one mutex, which each method keeps for its whole
// body. Events go in at the back with push; takeNextWithBalloon takes them from the front.
void NotificationQueue::push(EngineNotification notification) {
    const std::lock_guard guard(m_lock);
    m_queue.push_back(std::move(notification));
}

std::optional<EngineNotification> NotificationQueue::takeNextWithBalloon() {
    const std::lock_guard guard(m_lock);
    while (!m_queue.empty()) {
        EngineNotification front = std::move(m_queue.front());
        m_queue.pop_front();
        // The event has left the queue by now, so one without a text key is gone for good.
        if (balloonTextKey(front.event)) {
            return front;
        }
    }
    return std::nullopt;
}

std::size_t NotificationQueue::size() const {
    const std::lock_guard guard(m_lock);
    return m_queue.size();
}

}  // namespace vexel
