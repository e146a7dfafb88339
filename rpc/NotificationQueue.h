// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "rpc/EngineNotification.h"

namespace vexel {

// The engine events waiting to be shown, in arrival order. Filled by the
// listener's thread, emptied by the worker.
class NotificationQueue {
public:
    void push(EngineNotification notification);
    // The oldest event that shows a balloon; events without one that stand
    // before it are dropped on the way, so they cost no turn of their own.
    std::optional<EngineNotification> takeNextWithBalloon();
    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::deque<EngineNotification> m_queue;
};

}  // namespace vexel
