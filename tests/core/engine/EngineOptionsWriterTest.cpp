// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/engine/EngineOptionsWriter.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using Clock = EngineOptionsWriter::Clock;

// Option write-back against a real engine; the checks are called with the
// times a ticker would pass.
class EngineOptionsWriterTest : public ::testing::Test {
protected:
    // Needs no running engine, so the tests without one can use the same set-up.
    void SetUp() override { ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort())); }

    bool confWritten() const { return std::filesystem::exists(m_confPath); }

    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    // A file of its own, so the writes can be seen.
    const std::string m_confPath = m_sandbox.path("written.conf");
    RpcClient m_rpc;
    // The ten seconds are never waited for: the writer judges the interval by the times passed to
    // it.
    EngineOptionsWriter m_writer{m_rpc, m_confPath, false, 10s};
    // One fixed start; the tests add offsets to it, so they do not depend on how long the calls
    // take.
    const Clock::time_point m_start = Clock::now();
};

TEST_F(EngineOptionsWriterTest, WritesOnlyWhenTheEngineOptionsChanged) {
    ASSERT_TRUE(m_engine.start());
    // The engine answers this very first question, so the answer becomes the state to compare with
    // and nothing is written.
    m_writer.writeIfChanged(m_start);
    m_writer.writeIfChanged(m_start + 10s);
    EXPECT_FALSE(confWritten()) << "unchanged options were written";

    ASSERT_TRUE(m_rpc.changeGlobalOption("max-overall-download-limit", "123K"));
    // The last question was at 10 s, so at 19 s only nine seconds have passed and the change is
    // not noticed yet; at 20 s the interval is over.
    m_writer.writeIfChanged(m_start + 19s);
    EXPECT_FALSE(confWritten()) << "asked again before the interval was over";
    m_writer.writeIfChanged(m_start + 20s);
    ASSERT_TRUE(confWritten());
    // 123K comes back in bytes: 123 * 1024 = 125952.
    EXPECT_NE(test::readFile(m_confPath).find("max-overall-download-limit=125952\r\n"),
              std::string::npos);

    // Deleting the file does not change the engine's options, so the next check has nothing to
    // write.
    std::filesystem::remove(m_confPath);
    m_writer.writeIfChanged(m_start + 30s);
    EXPECT_FALSE(confWritten()) << "written again without a change";
}

TEST_F(EngineOptionsWriterTest, FirstAnswerAfterTheEngineCameUpCountsAsAChange) {
    // Two questions without an answer. Because of them the first answer, at 20 s, is written at
    // once and not just remembered.
    m_writer.writeIfChanged(m_start);
    m_writer.writeIfChanged(m_start + 10s);
    EXPECT_FALSE(confWritten());
    ASSERT_TRUE(m_engine.start());
    m_writer.writeIfChanged(m_start + 20s);
    ASSERT_TRUE(confWritten());
    EXPECT_NE(
        test::readFile(m_confPath).find("rpc-listen-port=" + std::to_string(m_engine.rpcPort())),
        std::string::npos);
}

TEST_F(EngineOptionsWriterTest, SaveKeepsReverseSolidusAndDropsQuotationMarks) {
    ASSERT_TRUE(m_engine.start());
    test::writeFile(m_confPath, "# comment\nfoo=bar\n");
    // The engine gets C:\Down\"x"y; the file must have C:\Down\xy, without the quotation marks but
    // with both reverse solidi.
    ASSERT_TRUE(m_rpc.changeGlobalOption("dir", "C:\\Down\\\"x\"y"));

    // Works at once, without a time and without regard to the interval. The option foo, which the
    // engine does not know, stays in the file.
    EXPECT_TRUE(m_writer.save());
    const std::string written = test::readFile(m_confPath);
    EXPECT_NE(written.find("\ndir=C:\\Down\\xy\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("foo=bar\r\n"), std::string::npos);
}

TEST_F(EngineOptionsWriterTest, OverridesStandInForTheLiveOptions) {
    ASSERT_TRUE(m_engine.start());
    // 64K is 65536 bytes, which differs from the override, so the file shows which of the two was
    // used.
    ASSERT_TRUE(m_rpc.changeGlobalOption("max-overall-download-limit", "64K"));
    nlohmann::json overrides = {{"max-overall-download-limit", "2097152"}};
    // The function captures the variable by reference and is asked again at each save, so the
    // change below takes effect without another setOverrides().
    m_writer.setOverrides([&] { return overrides; });
    ASSERT_TRUE(m_writer.save());
    EXPECT_NE(test::readFile(m_confPath).find("max-overall-download-limit=2097152\r\n"),
              std::string::npos);
    // With no override left, the live value has to come back, in place of the 2097152 that the
    // file still holds.
    overrides = nlohmann::json::object();
    ASSERT_TRUE(m_writer.save());
    EXPECT_NE(test::readFile(m_confPath).find("max-overall-download-limit=65536\r\n"),
              std::string::npos);
}

TEST_F(EngineOptionsWriterTest, SaveWritesNothingWithoutAnEngine) {
    // A save without an answer reports false and leaves no file behind, not even an empty one.
    EXPECT_FALSE(m_writer.save());
    EXPECT_FALSE(confWritten());
}

}  // namespace
}  // namespace vexel
