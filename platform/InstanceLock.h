// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// Makes sure one copy of the program runs per user: an exclusive lock on a file
// in the runtime folder, held for the whole run. Two copies started at the same
// moment cannot both give up, nor both go on.
class InstanceLock {
public:
    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds it.
    bool tryAcquire();

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace vexel
