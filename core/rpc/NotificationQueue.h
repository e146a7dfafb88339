// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "core/rpc/EngineNotification.h"

namespace vexel {

// The engine events waiting to be shown as notifications, in arrival order. Filled
// by the listener's thread, emptied by the worker.
class NotificationQueue {
public:
    // Called after every event, with or without a notification, on the listener's
    // thread. Set before the listener starts.
    void setOnEvent(std::function<void()> onEvent);
    // Keeps only events that show a notification: the engine can announce thousands
    // of starts at once, and they would only be dropped later.
    void push(EngineNotification notification);
    // The oldest event waiting.
    std::optional<EngineNotification> takeNextWithNotification();
    std::size_t size() const;

private:
    std::function<void()> m_onEvent;
    mutable std::mutex m_lock;
    std::deque<EngineNotification> m_queue;
};

}  // namespace vexel
