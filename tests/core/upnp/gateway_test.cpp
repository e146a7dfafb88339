// SPDX-License-Identifier: MIT
// Runs inside the "host" namespace that upnp_gateway_test.sh makes, against a
// real miniupnpd in the "router" namespace. VEXEL_UPNP_GATEWAY says which
// gateway the script has set up: "allow", "deny", "none" or "far" (no
// private address at all). VEXEL_UPNP_HOST_ADDRESS is the host's address on
// the gateway's LAN, VEXEL_UPNP_FIRST_ADDRESS the first private address its
// interfaces list (another one when a container bridge comes first).
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Logger.h"
#include "core/upnp/SeededRandom.h"
#include "core/upnp/UpnpMapper.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"

// The engine configuration lands on its own; until then the file check waits.
#if __has_include("app/engine/EngineConfig.h")
#include "core/engine/EngineConfig.h"
// Drives UpnpMapper against a real gateway and checks the outcome through its status and ports,
// the gateway's own table as upnpc prints it, and the logged lines. The suites are aliases of one
// fixture, which looks up the gateway a suite needs by the suite's name and skips the test when
// the environment announces another. One run therefore covers one gateway setup. The log file is
// shared by the tests, so each reads from the offset noted in SetUp. Mappings live in the gateway,
// not in the test, so tests that make them also delete them.
#define VEXEL_HAVE_ENGINE_CONFIG 1
#endif

namespace vexel {
namespace {

// A variable that is set but empty counts as unset. The result is a copy, so the fallback may
// point into a temporary string, as it does in firstAddress().
std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The address mappings must point at: the one facing the gateway.
std::string hostAddress() {
    return environment("VEXEL_UPNP_HOST_ADDRESS", "192.168.77.2");
}

std::string firstAddress() {
    // Without its own variable this is the host address, which fits a machine where the first
    // private interface is also the one facing the gateway.
    return environment("VEXEL_UPNP_FIRST_ADDRESS", hostAddress().c_str());
}

// One line of the gateway's mapping table: the external port leads to internalPort on the machine
// whose address is client.
struct GatewayRow {
    std::string protocol;
    int externalPort = 0;
    std::string client;
    int internalPort = 0;
    std::string description;
};

struct StartPorts {
    std::uint16_t dht = 0;
    std::uint16_t bt = 0;
};

// The start ports initUpnp draws for this seed.
StartPorts startPortsFor(unsigned seed) {
    // The order of the draws matters: the DHT port takes the first number and the BT port the
    // second, so swapping them would exchange the expected ports. A draw of 12345 gives 20000 +
    // 2345 = 22345.
    SeededRandom random(seed);
    StartPorts ports;
    ports.dht = static_cast<std::uint16_t>(20000 + random.next() % 10000);
    ports.bt = static_cast<std::uint16_t>(20000 + random.next() % 10000);
    return ports;
}

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string wanted = expectedGateway();
        const char* gateway = std::getenv("VEXEL_UPNP_GATEWAY");
        // Skipping in SetUp keeps the test body from running, so no discovery starts against the
        // wrong gateway.
        if (gateway == nullptr || wanted != gateway) {
            GTEST_SKIP() << "needs the \"" << wanted
                         << "\" gateway of tests/core/upnp/upnp_gateway_test.sh";
        }
        // Everything already in the shared log belongs to earlier tests. The logPath() call also
        // opens the log on first use, before the test body can log anything.
        m_logStart = test::readFile(logPath()).size();
    }

    // The gateway a test suite runs against, by the suite's name.
    static std::string expectedGateway() {
        static const std::map<std::string, std::string> gateways = {
            {"AllowingGateway", "allow"},
            {"RefusingGateway", "deny"},
            {"NoGateway", "none"},
            {"NoPrivateAddress", "far"},
        };
        // TEST_F records the alias as the suite name, so suites sharing this one class can still
        // be told apart. A new alias needs a row in the map above, or its tests are skipped for
        // any named gateway.
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        const auto found = gateways.find(suite->name());
        return found == gateways.end() ? std::string() : found->second;
    }

    // What this test logged.
    std::string log() const { return test::readFile(logPath()).substr(m_logStart); }

    // Runs upnpc with the arguments and returns what it printed.
    std::string upnpc(const std::vector<std::string>& arguments) {
        const std::string output = m_sandbox.path("upnpc.txt");
        // Starts each call with an empty file, so output from an earlier call in the same test
        // cannot be read as this one's.
        test::writeFile(output, "");
        std::vector<std::string> argv = {"upnpc"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        test::ChildProcess child(argv, output);
        EXPECT_EQ(child.waitFor(std::chrono::seconds(30)), 0) << "upnpc did not finish";
        return test::readFile(output);
    }

    std::vector<GatewayRow> gatewayTable() {
        static const std::regex row(R"(^\s*\d+ (TCP|UDP)\s+(\d+)->([0-9.]+):(\d+)\s+'([^']*)')");
        std::vector<GatewayRow> rows;
        std::istringstream text(upnpc({"-l"}));
        for (std::string line; std::getline(text, line);) {
            std::smatch match;
            if (std::regex_search(line, match, row)) {
                rows.push_back(
                    {match[1], std::stoi(match[2]), match[3], std::stoi(match[4]), match[5]});
            }
        }
        return rows;
    }

    // A new fixture object is made for each test, so these files are private to one test, unlike
    // the log.
    test::Sandbox m_sandbox;
    std::size_t m_logStart = 0;

private:
    // One log for the whole program: the Logger opens its file once.
    static std::string logPath() {
        static const test::Sandbox logFolder;
        // The initialiser of a static local runs once, so the logger is set up on the first call
        // and later calls just return the path. It must follow logFolder, whose path it uses.
        static const bool opened = [] {
            Logger::global().init(logFolder.root(), "vexel_log", true);
            return true;
        }();
        (void)opened;
        return logFolder.path("vexel_log.txt");
    }
};

#ifdef VEXEL_HAVE_ENGINE_CONFIG
// The value of an option in aria2.conf, empty when absent.
std::string confValue(const std::string& conf, const std::string& name) {
    std::smatch match;
    // The match must begin at the start of the text or after a newline; otherwise a search for
    // listen-port would also hit the end of dht-listen-port. The name goes into the pattern
    // unescaped, so it must hold no regex characters.
    const std::regex option("(^|\n)" + name + "=([^\r\n]*)");
    return std::regex_search(conf, match, option) ? match[2].str() : std::string();
}
#endif

// Asserts that the lines appear in the log in this order.
void expectLinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t found = log.find(line, from);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // check.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n"
                                            << log;
        // Continues behind the match, so a line listed twice must be logged twice. Other log lines
        // may stand in between.
        from = found + line.size();
    }
}

// Counts matches that do not overlap. The part must not be empty, since the search advances by its
// length.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

using AllowingGateway = GatewayTest;

TEST_F(AllowingGateway, MapsBothPortsAndDeletesThemInTheOrderMade) {
    constexpr unsigned kSeed = 1234;
    const StartPorts start = startPortsFor(kSeed);
    UpnpMapper mapper;

    ASSERT_EQ(mapper.initUpnp(kSeed), UpnpMapper::kBothMapped);

    // These are fatal checks because the ports are optionals that are dereferenced further down.
    ASSERT_EQ(mapper.dhtListenPort(), start.dht);
    ASSERT_EQ(mapper.listenPort(), start.bt);
    const std::vector<GatewayRow> rows = gatewayTable();
    ASSERT_EQ(rows.size(), 2u);
    // Looks a row up by content, since the order in which the gateway lists its mappings is not
    // part of the check. Both port numbers must be equal, and the client must be the address
    // facing the gateway, not merely the first private one.
    const auto hasRow = [&](const std::string& protocol, int port, const std::string& what) {
        return std::any_of(rows.begin(), rows.end(), [&](const GatewayRow& row) {
            return row.protocol == protocol && row.externalPort == port &&
                   row.internalPort == port && row.client == hostAddress() &&
                   row.description == what;
        });
    };
    EXPECT_TRUE(hasRow("UDP", start.dht, "Vexel dht listen port"));
    EXPECT_TRUE(hasRow("TCP", start.bt, "Vexel bt listen port"));
    expectLinesInOrder(
        log(),
        {"UPNP info(InitUpnp): local ip is [" + firstAddress() + "] Maybe it is not correct!",
         "UPNP Info(SearchUpnpRootDevice): Find valid ipv4 IGD!",
         "UPNP info(InitUpnp): local ipv4 address is [" + hostAddress() + "]",
         "UPNP Info(InitUpnp): router support upnp",
         "UPNP info(InitUpnp): pick port " + std::to_string(start.dht) + " as dht listen port",
         "UPNP Info(AddPortMappingAndPinHole): Adding Port Mapping succeed!",
         "UPNP info(InitUpnp): dht listen port(" + std::to_string(start.dht) + ") map successfully",
         "UPNP info(InitUpnp): pick port " + std::to_string(start.bt) + " as listen port",
         "UPNP Info(AddPortMappingAndPinHole): Adding Port Mapping succeed!",
         "UPNP info(InitUpnp): listen port(" + std::to_string(start.bt) + ") map successfully",
         "UPNP info(InitUpnp): upnp two ports map successfully"});

#ifdef VEXEL_HAVE_ENGINE_CONFIG
    // The controller hands the ports to the engine's configuration file.
    EngineConfigInput input;
    input.confPath = m_sandbox.path("aria2.conf");
    input.stateDir = m_sandbox.root();
    input.engineLogPath = m_sandbox.path("aria2log.txt");
    input.downloadDir = m_sandbox.root();
    input.listenPort = *mapper.listenPort();
    input.dhtListenPort = *mapper.dhtListenPort();
    EngineConfig::prepare(input);
    const std::string conf = test::readFile(input.confPath);
    EXPECT_EQ(confValue(conf, "listen-port"), std::to_string(start.bt));
    EXPECT_EQ(confValue(conf, "dht-listen-port"), std::to_string(start.dht));
#endif

    // Fatal, because the next lines index both entries. UDP comes first since the DHT port is
    // mapped first.
    ASSERT_EQ(mapper.mappings().size(), 2u);
    EXPECT_EQ(mapper.mappings()[0].protocol, MappingProtocol::Udp);
    EXPECT_EQ(mapper.mappings()[1].protocol, MappingProtocol::Tcp);
    mapper.deletePortMapping();
    // Asks the gateway itself, so a deletion that was merely logged would not pass.
    EXPECT_TRUE(gatewayTable().empty());
    EXPECT_EQ(countOf(log(), "UPNP Info(DelePortMapping): Deleting PortMapping succeed!"), 2);
    EXPECT_EQ(countOf(log(), "Deleting PortMapping Failed"), 0);
}

TEST_F(AllowingGateway, SkipsAStartPortTheGatewayAlreadyMaps) {
    constexpr unsigned kSeed = 4242;
    const StartPorts start = startPortsFor(kSeed);
    // With a gap above 2, stepping from the taken DHT port to the next one cannot land on the BT
    // start port, which would change both expected numbers.
    ASSERT_GT(std::abs(start.dht - start.bt), 2) << "pick a seed whose start ports lie apart";
    const std::string taken = std::to_string(start.dht);
    // Mapped for the other protocol: any mapping of the number takes it.
    upnpc({"-a", hostAddress(), taken, taken, "TCP"});
    UpnpMapper mapper;

    const int status = mapper.initUpnp(kSeed);
    // Both deletions come before the checks, so the gateway is cleared whatever the checks find.
    // The status is kept in a variable for that reason.
    mapper.deletePortMapping();
    upnpc({"-d", taken, "TCP"});

    EXPECT_EQ(status, UpnpMapper::kBothMapped);
    EXPECT_EQ(mapper.dhtListenPort(), start.dht + 1);
    EXPECT_EQ(mapper.listenPort(), start.bt);
    // The log names the start port as picked even though it is taken; the number one higher
    // appears only once the mapping has succeeded.
    expectLinesInOrder(log(), {"UPNP info(InitUpnp): pick port " + taken + " as dht listen port",
                               "UPNP info(InitUpnp): dht listen port(" +
                                   std::to_string(start.dht + 1) + ") map successfully"});
    EXPECT_TRUE(gatewayTable().empty());
}

TEST_F(AllowingGateway, MapsThePortsTheUserChoseAndTheNextFreeOneWhenTaken) {
    constexpr std::uint16_t kListen = 51413;
    constexpr std::uint16_t kDht = 51500;
    const std::string taken = std::to_string(kDht);
    upnpc({"-a", hostAddress(), taken, taken, "UDP"});
    UpnpMapper mapper;
    mapper.setWantedPorts(kListen, kDht);

    // The seed has no part in the expected ports: the wanted ones replace the random start ports.
    const int status = mapper.initUpnp(99);
    mapper.deletePortMapping();
    upnpc({"-d", taken, "UDP"});

    EXPECT_EQ(status, UpnpMapper::kBothMapped);
    EXPECT_EQ(mapper.listenPort(), kListen);
    // Port 51500 is taken by the mapping above, so 51501 is used. The listen port is free and
    // stays 51413.
    EXPECT_EQ(mapper.dhtListenPort(), kDht + 1);
    EXPECT_TRUE(gatewayTable().empty());
}

using RefusingGateway = GatewayTest;

TEST_F(RefusingGateway, NeitherMappingIsMadeAndThePortsStay) {
    UpnpMapper mapper;

    EXPECT_EQ(mapper.initUpnp(7), UpnpMapper::kNoneMapped);

    EXPECT_FALSE(mapper.listenPort().has_value());
    EXPECT_FALSE(mapper.dhtListenPort().has_value());
    EXPECT_TRUE(mapper.mappings().empty());
    // 606: the gateway's permission rules do not authorise the mapping.
    expectLinesInOrder(
        log(), {"UPNP Info(InitUpnp): router support upnp",
                "UPNP Error(AddPortMappingAndPinHole): Adding PortMapping failed!(error:606)",
                "UPNP error(InitUpnp): dht listen port mapping failed",
                "UPNP Error(AddPortMappingAndPinHole): Adding PortMapping failed!(error:606)",
                "UPNP error(InitUpnp): listen port mapping failed",
                "UPNP error(InitUpnp): port map failed"});
    // With no mappings recorded there is nothing to delete, so this call must log neither success
    // nor failure.
    mapper.deletePortMapping();
    EXPECT_EQ(countOf(log(), "PortMapping succeed"), 0);
    // The search is case-sensitive: the capital F belongs to the deletion message, so the two
    // "Adding PortMapping failed!" lines are not counted.
    EXPECT_EQ(countOf(log(), "PortMapping Failed"), 0);
}

using NoGateway = GatewayTest;

TEST_F(NoGateway, DiscoveryFindsNothing) {
    UpnpMapper mapper;

    EXPECT_EQ(mapper.initUpnp(), UpnpMapper::kNoGateway);

    EXPECT_FALSE(mapper.listenPort().has_value());
    expectLinesInOrder(
        log(),
        {"UPNP info(InitUpnp): local ip is [" + firstAddress() + "] Maybe it is not correct!",
         "UPNP Error(SearchUpnpRootDevice): No supporting ivp4 upnp devices are "
         "found!(error:"});
    // The mapper must stop after the failed search and not go on to the mapping steps.
    EXPECT_EQ(countOf(log(), "router support upnp"), 0);
}

using NoPrivateAddress = GatewayTest;

TEST_F(NoPrivateAddress, NothingIsTriedAndNothingLogged) {
    UpnpMapper mapper;

    // Without a private address the status is kNoneMapped, not kNoGateway: that one stands for a
    // search that was made and found nothing.
    EXPECT_EQ(mapper.initUpnp(), UpnpMapper::kNoneMapped);

    EXPECT_FALSE(mapper.listenPort().has_value());
    EXPECT_EQ(countOf(log(), "UPNP"), 0) << log();
}

}  // namespace
}  // namespace vexel
