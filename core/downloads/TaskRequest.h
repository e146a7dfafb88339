// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace vexel {

// What a queued request asks the worker to do, by its fixed numbers.
enum class TaskKind : std::int32_t {
    Add = 0,
    Exit = 4,
};

// One entry of the worker's queue.
struct TaskRequest {
    TaskKind kind = TaskKind::Add;
    // For Add: the link text or the path of a .torrent file; empty for Exit.
    std::string target;
    // Handed over by another program: the user is told once the engine took it.
    bool handedOver = false;
};

}  // namespace vexel
