// SPDX-License-Identifier: MIT
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/upnp/UpnpMapper.h"

namespace vexel {
namespace {

// Checks which port UpnpMapper::pickPort settles on when ports from the start port onwards are
// taken, either by an entry in the gateway's list or by a local TCP socket. freeRun finds free
// local ports, BoundPort then occupies some of them and mappedPort builds the gateway's entries.
// The run is four ports long because the longest case blocks offsets 0 to 2 and expects 3.
constexpr int kRun = 4;

// A TCP socket bound on every local address, held until the object goes.
class BoundPort {
public:
    explicit BoundPort(std::uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundPort() { ::close(m_fd); }
    BoundPort(const BoundPort&) = delete;
    BoundPort& operator=(const BoundPort&) = delete;
    bool bound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// A port from which kRun ports in a row are free right now.
std::optional<std::uint16_t> freeRun() {
    for (std::uint16_t base = 41000; base < 60000; base += 97) {
        bool free = true;
        for (int offset = 0; offset < kRun && free; ++offset) {
            // The temporary closes its socket at the end of this statement, so the port is free
            // again, but nothing reserves it for the caller.
            free = BoundPort(static_cast<std::uint16_t>(base + offset)).bound();
        }
        if (free) {
            return base;
        }
    }
    return std::nullopt;
}

GatewayMappingEntry mappedPort(const std::string& port, const std::string& protocol = "TCP") {
    GatewayMappingEntry entry;
    entry.externalPort = port;
    entry.protocol = protocol;
    entry.internalPort = port;
    entry.internalClient = "192.168.77.9";
    return entry;
}

struct PickCase {
    const char* name;
    std::set<int> boundOffsets;
    std::vector<int> mappedOffsets;
    int expectedOffset;
};

TEST(PickPortTest, SkipsPortsMappedOnTheGatewayOrHeldLocally) {
    const std::vector<PickCase> cases = {
        {"nothing taken", {}, {}, 0},
        {"start held locally", {0}, {}, 1},
        {"start mapped on the gateway", {}, {0}, 1},
        {"held, mapped, held in a row", {0, 2}, {1}, 3},
        {"a mapping further on does not matter", {}, {2}, 0},
    };
    for (const PickCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<std::uint16_t> base = freeRun();
        ASSERT_TRUE(base.has_value());
        // Declared inside the loop so that the sockets close before the next case looks for its
        // own run.
        std::vector<std::unique_ptr<BoundPort>> held;
        for (int offset : testCase.boundOffsets) {
            held.push_back(std::make_unique<BoundPort>(*base + offset));
            ASSERT_TRUE(held.back()->bound());
        }
        std::vector<GatewayMappingEntry> existing;
        for (int offset : testCase.mappedOffsets) {
            // An entry for UDP must block the port as well: the protocol of a mapping does not
            // count.
            existing.push_back(mappedPort(std::to_string(*base + offset), "UDP"));
        }
        EXPECT_EQ(UpnpMapper::pickPort(*base, existing), *base + testCase.expectedOffset);
    }
}

TEST(PickPortTest, ComparesTheGatewayTextAsItStands) {
    const std::optional<std::uint16_t> base = freeRun();
    ASSERT_TRUE(base.has_value());
    // With base 41000 the entries read "041000" and "41000 ". Taken as numbers both would block
    // 41000; compared as text neither does, and the start port is returned.
    const std::vector<GatewayMappingEntry> existing = {mappedPort("0" + std::to_string(*base)),
                                                       mappedPort(std::to_string(*base) + " ")};
    EXPECT_EQ(UpnpMapper::pickPort(*base, existing), *base);
}

TEST(PickPortTest, GivesUpAfterNinetyNineTakenPorts) {
    const std::uint16_t start = 20000;
    std::vector<GatewayMappingEntry> existing;
    for (int offset = 0; offset < 120; ++offset) {
        existing.push_back(mappedPort(std::to_string(start + offset)));
    }
    // Offsets 0 to 98 are the ninety-nine ports passed over. The answer, 20099, is in the list
    // too, so a result can be a port that is still taken.
    EXPECT_EQ(UpnpMapper::pickPort(start, existing), start + 99);
}

}  // namespace
}  // namespace vexel
