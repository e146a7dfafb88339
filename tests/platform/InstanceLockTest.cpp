// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/InstanceLock.h"
#include "platform/RuntimeDir.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Two lock objects on one path exclude each other even within one process. Leaving the inner scope
// destroys the holder, and a third object can then take the lock on the same path.
TEST(InstanceLock, OnlyOneHolderAtATime) {
    test::Sandbox sandbox;
    const std::string folder = runtimeDir();
    ASSERT_EQ(folder, sandbox.path("runtime/vexel"));
    {
        InstanceLock first(folder + "/vexel.lock");
        InstanceLock second(folder + "/vexel.lock");
        EXPECT_TRUE(first.tryAcquire());
        EXPECT_FALSE(second.tryAcquire());
    }
    InstanceLock afterwards(folder + "/vexel.lock");
    EXPECT_TRUE(afterwards.tryAcquire());
}

}  // namespace
}  // namespace vexel
