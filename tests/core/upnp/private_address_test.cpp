// SPDX-License-Identifier: MIT
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/upnp/UpnpMapper.h"

namespace vexel {
namespace {

// Each range at both ends and one step past them, and texts that are no
// dotted IPv4 address at all.
TEST(PrivateAddress, RangesAndTheirEdges) {
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.0", true},
        {"10.0.0.2", true},
        {"10.255.255.255", true},
        {"9.255.255.255", false},
        {"11.0.0.0", false},
        {"172.16.0.0", true},
        {"172.17.0.1", true},
        {"172.31.255.255", true},
        {"172.15.255.255", false},
        {"172.32.0.0", false},
        {"192.168.0.0", true},
        {"192.168.77.2", true},
        {"192.168.255.255", true},
        {"192.167.255.255", false},
        {"192.169.0.0", false},
        {"100.64.0.0", true},
        {"100.100.1.1", true},
        {"100.127.255.255", true},
        {"100.63.255.255", false},
        {"100.128.0.0", false},
        {"127.0.0.1", false},
        {"169.254.1.1", false},
        {"0.0.0.0", false},
        {"255.255.255.255", false},
        {"8.8.8.8", false},
        {"11.99.0.2", false},
        {"", false},
        {"192.168", false},
        {"192.168.1", false},
        {"192.168.1.256", false},
        {"192.168.1.1 ", false},
        {" 10.0.0.1", false},
        {"10.0.0.1.5", false},
        {"::ffff:192.168.1.1", false},
        {"fd00::1", false},
        {"router.lan", false},
    };
    for (const auto& [address, isPrivate] : cases) {
        // The quotes make an empty text or a stray space visible in the failure message.
        EXPECT_EQ(UpnpMapper::isPrivateAddress(address), isPrivate) << '"' << address << '"';
    }
}

}  // namespace
}  // namespace vexel
