// SPDX-License-Identifier: MIT
#include "core/upnp/UpnpMapper.h"
#include <algorithm>
#include <ctime>
#include <iterator>

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include "base/Logger.h"
#include "core/upnp/SeededRandom.h"
#include "platform/LocalNetwork.h"

namespace vexel {

namespace {

constexpr int kDiscoveryDelayMs = 2000;
constexpr unsigned char kDiscoveryTtl = 2;
// Size in bytes of the text buffers for the LAN and WAN addresses. The same constant is passed to
// the library as the length of `lanAddress`, so array and length stay in step.
constexpr int kLanAddressSize = 64;
constexpr int kPortCandidates = 99;
// Upper bound for walking the gateway's table. The walk normally ends at the first index the
// gateway refuses; the bound ends it for a gateway that answers every index.
constexpr int kMaxTableIndex = 65535;
constexpr std::uint16_t kFirstPort = 20000;
constexpr int kPortRange = 10000;
// Asks for a mapping without expiry.
constexpr const char* kLeaseForever = "0";

// Adding and deleting both take the protocol text from here. A gateway identifies a mapping by
// external port and protocol, so a deletion must name the same text as the addition did.
const char* protocolText(MappingProtocol protocol) {
    return protocol == MappingProtocol::Udp ? "UDP" : "TCP";
}

// Reduces the generator's 0 to 32767 to a port from 20000 to 29999: a draw of 12345 gives 20000 +
// 2345 = 22345. Even the highest start plus the 99 candidates ends at 30098, well inside 16 bits.
std::uint16_t drawStartPort(SeededRandom& random) {
    return static_cast<std::uint16_t>(kFirstPort + random.next() % kPortRange);
}

// Frees the discovery's device list when it goes out of scope.
struct DeviceList {
    UPNPDev* devices = nullptr;
    // Runs on every way out of the search, also when the discovery returned no list: freeing a
    // null list does nothing.
    ~DeviceList() { freeUPNPDevlist(devices); }
};

}  // namespace

// The gateway found by the discovery: its control addresses, its description
// and the local address through which it was reached.
struct UpnpMapper::Gateway {
    // Zeroed so that the destructor can tell from a null `controlURL` that the library has filled
    // in nothing to free.
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[kLanAddressSize] = {};

    Gateway() = default;
    // The strings in `urls` are allocated by the library and owned here; a copy would free them a
    // second time.
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;
    ~Gateway() {
        if (urls.controlURL != nullptr) {
            FreeUPNPUrls(&urls);
        }
    }
    // Points into this object, like `serviceType()`, so the text is valid only while the Gateway
    // lives.
    const char* controlUrl() const { return urls.controlURL; }
    const char* serviceType() const { return data.first.servicetype; }
};

UpnpMapper::UpnpMapper() = default;

// Defaulted here, where Gateway is a complete type, because the unique_ptr member needs its
// destructor. It frees the gateway data but sends nothing to the router: mappings stay there
// unless `deletePortMapping` ran before.
UpnpMapper::~UpnpMapper() = default;

int UpnpMapper::initUpnp() {
    // The time counts whole seconds, so two runs within the same second draw the same start ports.
    return initUpnp(static_cast<unsigned>(std::time(nullptr)));
}

int UpnpMapper::initUpnp(unsigned seed) {
    // Serves as an early check and for the log only. The mappings use the address that the
    // discovery reports in `lanAddress`.
    const std::string address = findLocalAddress();
    if (address.empty()) {
        return kNoneMapped;
    }
    logLine("UPNP info(InitUpnp): local ip is [" + address + "]" + " Maybe it is not correct!");
    if (!init()) {
        return kInitFailed;
    }
    if (!searchUpnpRootDevice()) {
        return kNoGateway;
    }
    // Needs the gateway that the search has just stored. Read once, before anything is mapped, and
    // used for both picks.
    const std::vector<GatewayMappingEntry> existing = listPortMappings();
    logLine("UPNP Info(InitUpnp): router support upnp");

    SeededRandom random(seed);
    // DHT goes first, and each call draws exactly one number, so for a given seed the first draw
    // always belongs to DHT and the second to the TCP port.
    const std::optional<std::uint16_t> dhtPort =
        mapListenPort(random, m_wantedDhtListenPort, existing, MappingProtocol::Udp,
                      "dht listen port", "Vexel dht listen port");
    // The DHT mapping just made is not in the table read before: the same
    // number may come out, which the gateway accepts for the other protocol.
    const std::optional<std::uint16_t> btPort =
        mapListenPort(random, m_wantedListenPort, existing, MappingProtocol::Tcp, "listen port",
                      "Vexel bt listen port");
    // The sum doubles as the return code: UDP accepted and TCP refused gives 1, which is
    // `kOneMapped`. That single mapping is still in `m_mappings` and is removed by
    // `deletePortMapping`, though neither port getter reports it.
    const int mapped = (dhtPort ? 1 : 0) + (btPort ? 1 : 0);
    if (mapped == kBothMapped) {
        m_listenPort = btPort;
        m_dhtListenPort = dhtPort;
        logLine("UPNP info(InitUpnp): upnp two ports map successfully");
    } else {
        logLine("UPNP error(InitUpnp): port map failed");
    }
    return mapped;
}

void UpnpMapper::setWantedPorts(std::uint16_t listenPort, std::uint16_t dhtListenPort) {
    m_wantedListenPort = listenPort;
    m_wantedDhtListenPort = dhtListenPort;
}

std::optional<std::uint16_t> UpnpMapper::mapListenPort(
    SeededRandom& random, std::uint16_t wanted, const std::vector<GatewayMappingEntry>& existing,
    MappingProtocol protocol, const std::string& portName, const std::string& description) {
    // Drawn either way, so a chosen port leaves the other's draw as it was.
    const std::uint16_t drawn = drawStartPort(random);
    const std::uint16_t start = wanted != 0 ? wanted : drawn;
    logLine("UPNP info(InitUpnp): pick port " + std::to_string(start) + " as " + portName);
    const std::uint16_t port = pickPort(start, existing);
    // The same number is used outside and inside. A refusal by the gateway ends the attempt; no
    // further port is tried.
    if (!addPortMappingAndPinHole(port, protocol, port, description)) {
        logLine("UPNP error(InitUpnp): " + portName + " mapping failed");
        return std::nullopt;
    }
    logLine("UPNP info(InitUpnp): " + portName + "(" + std::to_string(port) + ") map successfully");
    return port;
}

void UpnpMapper::deletePortMapping() {
    // `m_gateway` is dereferenced only inside the loop. Entries exist only after a mapping through
    // a gateway, so a call without any mapping, or a second call, does nothing.
    for (const PortMapping& mapping : m_mappings) {
        const std::string port = std::to_string(mapping.externalPort);
        const int result =
            UPNP_DeletePortMapping(m_gateway->controlUrl(), m_gateway->serviceType(), port.c_str(),
                                   protocolText(mapping.protocol), nullptr);
        if (result != UPNPCOMMAND_SUCCESS) {
            logLine("UPNP Error(DeletePortMapping): Deleting PortMapping Failed!(error:" +
                    std::to_string(result) + ")");
        } else {
            logLine("UPNP Info(DelePortMapping): Deleting PortMapping succeed!");
        }
    }
    // A mapping the gateway refused to delete is forgotten too, so it is not tried again.
    m_mappings.clear();
    m_gateway.reset();
}

// With start 20000, a gateway row for "20000" and a local TCP socket on 20001, the result is
// 20002.
std::uint16_t UpnpMapper::pickPort(std::uint16_t start,
                                   const std::vector<GatewayMappingEntry>& existing) {
    std::uint16_t port = start;
    for (int candidate = 0; candidate < kPortCandidates; ++candidate, ++port) {
        // The gateway's texts are compared as they stand, whatever protocol or
        // client the row names.
        const std::string text = std::to_string(port);
        const bool mappedOnGateway = std::any_of(
            existing.begin(), existing.end(),
            [&](const GatewayMappingEntry& entry) { return entry.externalPort == text; });
        if (tcpPortInUse(port)) {
            continue;
        }
        if (!mappedOnGateway) {
            return port;
        }
    }
    // The loop has tested start to start + 98; this next number is returned untested.
    return static_cast<std::uint16_t>(start + kPortCandidates);
}

bool UpnpMapper::isPrivateAddress(const std::string& address) {
    in_addr parsed{};
    // Only a complete dotted IPv4 address gives 1, so empty, malformed and IPv6 texts all count as
    // not private.
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return false;
    }
    // Host byte order puts the first octet in the top bits, as the table's constants have it.
    const std::uint32_t host = ntohl(parsed.s_addr);
    struct Range {
        std::uint32_t network;
        int prefixLength;
    };
    // Each network must have its bits beyond the prefix at zero, or the masked comparison could
    // never match.
    constexpr Range kPrivateRanges[] = {
        {0x0A000000, 8},   // 10.0.0.0/8
        {0xAC100000, 12},  // 172.16.0.0/12
        {0xC0A80000, 16},  // 192.168.0.0/16
        {0x64400000, 10},  // 100.64.0.0/10, carrier-grade NAT
    };
    return std::any_of(
        std::begin(kPrivateRanges), std::end(kPrivateRanges), [host](const Range& range) {
            const std::uint32_t mask = ~std::uint32_t{0} << (32 - range.prefixLength);
            return (host & mask) == range.network;
        });
}

std::string UpnpMapper::findLocalAddress() {
    for (const std::string& address : localIpv4Addresses()) {
        if (isPrivateAddress(address)) {
            return address;
        }
    }
    return {};
}

bool UpnpMapper::init() {
    // miniupnpc is linked in, so only the network side can be missing.
    if (!networkUsable()) {
        logLine("UPNP Error(Init): initial wsa failed!");
        return false;
    }
    return true;
}

// Works on a local Gateway and stores it only after every check has passed, so a failed search
// leaves `m_gateway` as it was and frees what the library had filled in.
bool UpnpMapper::searchUpnpRootDevice() {
    int error = 0;
    DeviceList list;
    list.devices = upnpDiscover(kDiscoveryDelayMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0,
                                kDiscoveryTtl, &error);
    // A search that nobody answers can end without an error code, so the empty list is tested as
    // well.
    if (error != 0 || list.devices == nullptr) {
        logLine(
            "UPNP Error(SearchUpnpRootDevice): No supporting ivp4 upnp devices are found!(error:" +
            std::to_string(error) + ")");
        return false;
    }
    auto gateway = std::make_unique<Gateway>();
#if MINIUPNPC_API_VERSION >= 18
    // Newer library versions require a buffer for the WAN address; it is not read afterwards.
    char wanAddress[kLanAddressSize] = {};
    const int status =
        UPNP_GetValidIGD(list.devices, &gateway->urls, &gateway->data, gateway->lanAddress,
                         kLanAddressSize, wanAddress, sizeof wanAddress);
#else
    const int status = UPNP_GetValidIGD(list.devices, &gateway->urls, &gateway->data,
                                        gateway->lanAddress, kLanAddressSize);
#endif
    if (status <= 0) {
        logLine(
            "UPNP Error(SearchUpnpRootDevice): Getting Valid ipv4 IGD failed Or No IGD device is "
            "found!(status:" +
            std::to_string(status) + ")");
        return false;
    }
    // Every positive status counts, whatever kind of device the library saw.
    logLine("UPNP Info(SearchUpnpRootDevice): Find valid ipv4 IGD!");
    logLine("UPNP info(InitUpnp): local ipv4 address is [" + std::string(gateway->lanAddress) +
            "]");
    // Mappings point at the address through which the gateway was reached; one
    // outside the private ranges is no LAN behind this gateway.
    if (!isPrivateAddress(gateway->lanAddress)) {
        logLine("UPNP Error(SearchUpnpRootDevice): local ipv4 address is not private!");
        return false;
    }
    // From here on the listing, adding and deleting methods may run; they use `m_gateway` without
    // testing it.
    m_gateway = std::move(gateway);
    return true;
}

std::vector<GatewayMappingEntry> UpnpMapper::listPortMappings() const {
    std::vector<GatewayMappingEntry> entries;
    for (int index = 0; index <= kMaxTableIndex; ++index) {
        // The library call takes no buffer lengths, so these sizes must hold the longest text it
        // writes: five digits and the terminator for a port, "TCP" and the terminator for the
        // protocol.
        char externalPort[6] = {};
        char internalClient[40] = {};
        char internalPort[6] = {};
        char protocol[4] = {};
        char description[80] = {};
        char enabled[6] = {};
        char remoteHost[64] = {};
        char leaseDuration[16] = {};
        const std::string indexText = std::to_string(index);
        const int result = UPNP_GetGenericPortMappingEntry(
            m_gateway->controlUrl(), m_gateway->serviceType(), indexText.c_str(), externalPort,
            internalClient, internalPort, protocol, description, enabled, remoteHost,
            leaseDuration);
        // An index past the last row is reported as an error, which is the usual end. An error at
        // index 0 gives an empty list, and ports are then picked by local sockets alone.
        if (result != UPNPCOMMAND_SUCCESS) {
            break;
        }
        // The order follows GatewayMappingEntry's fields, not the call above. All are strings, so
        // a swapped pair would still compile.
        entries.push_back({remoteHost, externalPort, protocol, internalPort, internalClient,
                           enabled, description, leaseDuration});
    }
    return entries;
}

bool UpnpMapper::addPortMappingAndPinHole(std::uint16_t externalPort, MappingProtocol protocol,
                                          std::uint16_t internalPort,
                                          const std::string& description) {
    const std::string external = std::to_string(externalPort);
    const std::string internal = std::to_string(internalPort);
    // The null remote host leaves the mapping open to any sender. Traffic goes to `lanAddress`,
    // this machine's address as the gateway sees it.
    const int result = UPNP_AddPortMapping(
        m_gateway->controlUrl(), m_gateway->serviceType(), external.c_str(), internal.c_str(),
        m_gateway->lanAddress, description.c_str(), protocolText(protocol), nullptr, kLeaseForever);
    if (result != UPNPCOMMAND_SUCCESS) {
        logLine("UPNP Error(AddPortMappingAndPinHole): Adding PortMapping failed!(error:" +
                std::to_string(result) + ")");
        return false;
    }
    // No pinhole is asked for: the engine's ports are opened for IPv4 only.
    logLine("UPNP Info(AddPortMappingAndPinHole): Adding Port Mapping succeed!");
    // Recorded only once accepted, so `deletePortMapping` never removes a mapping that this object
    // did not make.
    m_mappings.push_back({externalPort, protocol});
    return true;
}

}  // namespace vexel
