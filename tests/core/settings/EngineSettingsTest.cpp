// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"
#include "core/settings/EngineSettings.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

// Checks both ways in which EngineSettings reaches the engine's options: over RPC while the engine
// runs, and through its configuration file. The RPC tests start m_engine first and then give m_rpc
// its secret and port, since both the reading and the sending need an engine that answers. The
// file tests leave the engine stopped and work on confPath(), reading the result back with
// ConfStore. The options given to m_engine below are the starting values that the tests expect to
// find, change or see untouched.
class EngineSettingsTest : public ::testing::Test {
protected:
    // Asks the engine anew on each call, so a test sees what the engine holds and not what was
    // sent. The contains check comes first because operator[] on a const json must not be given an
    // absent key.
    std::string option(const char* name) {
        const auto options = m_rpc.getGlobalOption();
        return options.is_object() && options.contains(name) ? options[name].get<std::string>()
                                                             : "<missing>";
    }

    // Declared before m_engine, whose initializer uses its root. Members are destroyed in reverse
    // order, so the engine goes before its directory.
    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.root(),
                              {{"max-overall-download-limit", "307200"},
                               {"max-overall-upload-limit", "1048576"},
                               {"bt-tracker", "udp://a.example:80/announce"},
                               {"max-connection-per-server", "8"}}};
    RpcClient m_rpc;
};

TEST_F(EngineSettingsTest, ReadsTheLiveLimitsAndTrackers) {
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    const auto values = EngineSettings::read(m_rpc);
    ASSERT_TRUE(values);
    // The engine answers in bytes and the settings show units: 307200 / 1024 = 300, hence 300K,
    // and 1048576 is 1024 * 1024, hence 1M.
    EXPECT_EQ(values->downloadLimit, "300K");
    EXPECT_EQ(values->uploadLimit, "1M");
    EXPECT_EQ(values->trackers, "udp://a.example:80/announce");
    EXPECT_EQ(values->connections, "8");
}

TEST_F(EngineSettingsTest, SendsLimitsAndTrackersAndKeepsALimitWithoutItem) {
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    // The upload limit and the connections stay unset here, and an unset field must leave the
    // engine's value alone.
    EngineOptions values;
    values.downloadLimit = "512K";
    values.trackers = "udp://b.example:80/announce,http://c.example:80/announce";
    EngineSettings::send(m_rpc, values);
    EXPECT_EQ(option("max-overall-download-limit"), "524288");
    EXPECT_EQ(option("max-overall-upload-limit"), "1048576");
    EXPECT_EQ(option("bt-tracker"), *values.trackers);
    EXPECT_EQ(option("max-connection-per-server"), "8") << "not sent, so kept";
    values.connections = "4";
    EngineSettings::send(m_rpc, values);
    EXPECT_EQ(option("max-connection-per-server"), "4");

    // A tracker list too long for the conversion buffer is sent empty; the
    // limits still change.
    values.downloadLimit = "0";
    values.uploadLimit = "2M";
    // A list of exactly kTrackersBuffer characters already counts as too long.
    values.trackers = std::string(EngineSettings::kTrackersBuffer, 'a');
    EngineSettings::send(m_rpc, values);
    EXPECT_EQ(option("max-overall-download-limit"), "0");
    EXPECT_EQ(option("max-overall-upload-limit"), "2097152");
    // The list sent earlier is gone: the empty text replaces it.
    EXPECT_EQ(option("bt-tracker"), "");
}

TEST_F(EngineSettingsTest, StoresTheSecretAndKeepsTheOtherOptions) {
    ASSERT_TRUE(EngineSettings::storeSecret(m_engine.confPath(), false, "newsecret0123456789a"));
    // Read back with a separate ConfStore, so the check rests on the file itself.
    ConfStore conf(false);
    ASSERT_TRUE(conf.load(m_engine.confPath()));
    EXPECT_EQ(conf.get("rpc-secret"), "newsecret0123456789a");
    EXPECT_EQ(conf.get("max-overall-download-limit"), "307200");

    // Storing needs an existing file: it reports failure and leaves no content at that path.
    EXPECT_FALSE(EngineSettings::storeSecret(m_sandbox.path("missing.conf"), false, "x"));
    EXPECT_FALSE(test::readFile(m_sandbox.path("missing.conf")).size() > 0);
}

TEST_F(EngineSettingsTest, TheDhtSwitchIsReadFromAndStoredInTheConfigurationFile) {
    // The test engine keeps off DHT; a file without the option lets it on.
    EXPECT_FALSE(EngineSettings::dhtEnabled(m_engine.confPath(), false));
    EXPECT_TRUE(EngineSettings::dhtEnabled(m_sandbox.path("missing.conf"), false));

    // One switch writes two options, enable-dht and enable-dht6, and leaves the other lines in
    // place.
    ASSERT_TRUE(EngineSettings::storeDht(m_engine.confPath(), false, true));
    ConfStore conf(false);
    ASSERT_TRUE(conf.load(m_engine.confPath()));
    EXPECT_EQ(conf.get("enable-dht"), "true");
    EXPECT_EQ(conf.get("enable-dht6"), "true");
    EXPECT_EQ(conf.get("max-overall-download-limit"), "307200");
    EXPECT_TRUE(EngineSettings::dhtEnabled(m_engine.confPath(), false));
    // Stored back to off as well, since the file now holds the options as true and they have to be
    // replaced.
    ASSERT_TRUE(EngineSettings::storeDht(m_engine.confPath(), false, false));
    EXPECT_FALSE(EngineSettings::dhtEnabled(m_engine.confPath(), false));
}

TEST(EngineSettings, EngineNotAnsweringGivesNothing) {
    RpcClient rpc;
    // Setting up the client succeeds with nobody listening on the port, so it is the read that
    // meets the silence.
    ASSERT_TRUE(rpc.initial("secret", test::freeTcpPort()));
    EXPECT_FALSE(EngineSettings::read(rpc));
}

}  // namespace
}  // namespace vexel
