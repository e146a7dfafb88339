// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

class SeededRandom;

enum class MappingProtocol { Tcp = 0, Udp = 1 };

// A mapping the gateway accepted; the internal port is the same number.
struct PortMapping {
    std::uint16_t externalPort = 0;
    MappingProtocol protocol = MappingProtocol::Tcp;
};

// One row of the gateway's mapping table, as the gateway wrote it.
struct GatewayMappingEntry {
    std::string remoteHost;
    std::string externalPort;
    std::string protocol;
    std::string internalPort;
    std::string internalClient;
    std::string enabled;
    std::string description;
    std::string leaseDuration;
};

// Maps the engine's DHT (UDP) and BitTorrent (TCP) listening ports on the home
// router through UPnP, and removes the mappings again at exit. Runs on the
// user-interface thread only.
class UpnpMapper {
public:
    // What initUpnp returns.
    static constexpr int kBothMapped = 2;
    static constexpr int kOneMapped = 1;
    static constexpr int kNoneMapped = 0;
    static constexpr int kInitFailed = -1;
    static constexpr int kNoGateway = -2;
    // Set by the caller, never by the mapper, when the "upnp" setting is off.
    static constexpr int kSwitchedOff = -5;

    UpnpMapper();
    ~UpnpMapper();
    UpnpMapper(const UpnpMapper&) = delete;
    UpnpMapper& operator=(const UpnpMapper&) = delete;

    // Finds the gateway and maps two fresh ports, the start ports drawn from a
    // generator seeded with the current time. Blocks for the discovery (about
    // 2 s with a gateway, longer without).
    int initUpnp();
    // The same with a given seed, so the ports tried first are known.
    int initUpnp(unsigned seed);
    // Ports the user chose (0: none), tried first in place of drawn ones.
    // Before initUpnp.
    void setWantedPorts(std::uint16_t listenPort, std::uint16_t dhtListenPort);
    // Removes every mapping made, in the order made, and lets the gateway go.
    void deletePortMapping();

    // The chosen ports; set only when both mappings were made.
    std::optional<std::uint16_t> listenPort() const { return m_listenPort; }
    std::optional<std::uint16_t> dhtListenPort() const { return m_dhtListenPort; }
    const std::vector<PortMapping>& mappings() const { return m_mappings; }

    // The first of up to 99 ports from start on that the gateway does not map
    // (any protocol) and that no local TCP socket holds; start + 99 when all
    // are taken.
    static std::uint16_t pickPort(std::uint16_t start,
                                  const std::vector<GatewayMappingEntry>& existing);
    // True for a dotted IPv4 address in a range a home or carrier network hands
    // out behind a gateway: 10/8, 172.16/12, 192.168/16 and 100.64/10.
    static bool isPrivateAddress(const std::string& address);
    // The first interface address in a private range, or empty.
    static std::string findLocalAddress();

private:
    struct Gateway;

    bool init();
    bool searchUpnpRootDevice();
    std::vector<GatewayMappingEntry> listPortMappings() const;
    // Starts at `wanted`, or at a drawn port when it is 0, picks a free port
    // from there and maps it; the port when the gateway accepted the mapping.
    std::optional<std::uint16_t> mapListenPort(SeededRandom& random, std::uint16_t wanted,
                                               const std::vector<GatewayMappingEntry>& existing,
                                               MappingProtocol protocol,
                                               const std::string& portName,
                                               const std::string& description);
    bool addPortMappingAndPinHole(std::uint16_t externalPort, MappingProtocol protocol,
                                  std::uint16_t internalPort, const std::string& description);

    std::vector<PortMapping> m_mappings;
    std::unique_ptr<Gateway> m_gateway;
    std::optional<std::uint16_t> m_listenPort;
    std::optional<std::uint16_t> m_dhtListenPort;
    std::uint16_t m_wantedListenPort = 0;
    std::uint16_t m_wantedDhtListenPort = 0;
};

}  // namespace vexel
