// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

#include <QMetaObject>
#include <QObject>

namespace vexel {

// A handler for the core's threads that runs `function` on the thread of
// `context` (the user-interface thread) with copies of its arguments, and
// never waits for it: the calling thread only queues the call. Dropped when
// `context` is gone by then.
template <typename Function>
auto postedTo(QObject* context, Function function) {
    return [context, function = std::move(function)](auto... arguments) {
        QMetaObject::invokeMethod(
            context, [function, arguments...] { function(arguments...); }, Qt::QueuedConnection);
    };
}

}  // namespace vexel
