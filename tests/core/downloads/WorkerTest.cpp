// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Translator.h"
#include "core/downloads/Worker.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::FakeUserPrompt;

const std::string kUnrecognisedCaption = translate("error");
const std::string kRefusedCaption = translate("prompt");

// Waits until `done` holds, checking every 50 ms.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> captions(const FakeUserPrompt& prompt) {
    std::vector<std::string> result;
    for (const auto& shown : prompt.messageBoxes()) {
        result.push_back(shown.caption);
    }
    return result;
}

// A worker whose engine does not listen: every link is refused, every text that
// is no link is not recognised, so the message boxes show what ran in which order.
class WorkerQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_rpc.initial("secret", test::freeTcpPort())); }

    test::Sandbox m_sandbox;
    RpcClient m_rpc;
    FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    Worker m_worker{m_rpc, m_prompt, m_notifications, m_sandbox.path("aria2.conf"), false};
};

TEST_F(WorkerQueueTest, RunsRequestsInPushOrderAndStopsAtExit) {
    const std::string refused = "http://127.0.0.1:1/file";
    // Pushed before the thread starts: they wait in the queue.
    for (const std::string target :
         {"one", refused.c_str(), refused.c_str(), "two", refused.c_str()}) {
        m_worker.pushRequest({TaskKind::Add, target});
    }
    m_worker.start();
    m_worker.pushRequest({TaskKind::Add, "three"});
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.pushRequest({TaskKind::Add, "after exit"});
    m_worker.join();

    const std::vector<std::string> expected = {kUnrecognisedCaption, kRefusedCaption,
                                               kRefusedCaption,      kUnrecognisedCaption,
                                               kRefusedCaption,      kUnrecognisedCaption};
    EXPECT_EQ(captions(m_prompt), expected);
    EXPECT_EQ(m_prompt.messageBoxes().front().text, translate("cannot_recognise_download"));
    EXPECT_EQ(m_prompt.messageBoxes()[1].text, translate("download_error"));
    EXPECT_EQ(m_prompt.messageBoxes()[1].style, MessageButtons::OkCancel);
}

TEST_F(WorkerQueueTest, RequestOfAnUnexpectedKindHasNoEffect) {
    m_worker.start();
    m_worker.pushRequest({static_cast<TaskKind>(2), "not a link"});
    m_worker.pushRequest({static_cast<TaskKind>(1), "http://127.0.0.1:1/file"});
    m_worker.pushRequest({TaskKind::Add, "not a link either"});
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.join();
    EXPECT_EQ(captions(m_prompt), std::vector<std::string>{kUnrecognisedCaption});
}

TEST_F(WorkerQueueTest, TextsThatCannotBeSentAreNotRecognised) {
    const std::vector<std::string> targets = {
        "",
        "    ",
        "thunder://",                                     // decodes to nothing
        "thunder://QQ==",                                 // one character
        "http://127.0.0.1:1/" + std::string(20461, 'a'),  // does not fit with its zero
    };
    for (const auto& target : targets) {
        m_worker.pushRequest({TaskKind::Add, target});
    }
    // Fits exactly (20,479 bytes and the zero): sent, and refused by the engine.
    m_worker.pushRequest({TaskKind::Add, "  http://127.0.0.1:1/" + std::string(20460, 'a') + "  "});
    m_worker.pushRequest({TaskKind::Exit, {}});
    m_worker.start();
    m_worker.join();
    std::vector<std::string> expected(targets.size(), kUnrecognisedCaption);
    expected.push_back(kRefusedCaption);
    EXPECT_EQ(captions(m_prompt), expected);
}

// Option write-back against a real engine, with short intervals.
class WorkerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort())); }

    bool confWritten() const { return std::filesystem::exists(m_confPath); }

    test::Sandbox m_sandbox;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    // The worker writes into a file of its own, so its writes can be seen.
    const std::string m_confPath = m_sandbox.path("written.conf");
    RpcClient m_rpc;
    FakeUserPrompt m_prompt;
    NotificationQueue m_notifications;
    Worker m_worker{m_rpc,      m_prompt, m_notifications,
                    m_confPath, false,    Worker::Timing{1000ms, 200ms}};
};

TEST_F(WorkerOptionsTest, WritesOnlyWhenTheEngineOptionsChanged) {
    ASSERT_TRUE(m_engine.start());
    m_worker.start();
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(confWritten()) << "unchanged options were written";

    ASSERT_TRUE(m_rpc.changeGlobalOption("max-overall-download-limit", "123K"));
    ASSERT_TRUE(waitUntil([&] { return confWritten(); }, 5s));
    EXPECT_NE(test::readFile(m_confPath).find("max-overall-download-limit=125952\r\n"),
              std::string::npos);

    std::filesystem::remove(m_confPath);
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(confWritten()) << "written again without a change";
}

TEST_F(WorkerOptionsTest, FirstAnswerAfterTheEngineCameUpCountsAsAChange) {
    m_worker.start();
    std::this_thread::sleep_for(800ms);
    EXPECT_FALSE(confWritten());
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(waitUntil([&] { return confWritten(); }, 5s));
    EXPECT_NE(
        test::readFile(m_confPath).find("rpc-listen-port=" + std::to_string(m_engine.rpcPort())),
        std::string::npos);
}

TEST_F(WorkerOptionsTest, SaveKeepsReverseSolidusAndDropsQuotationMarks) {
    ASSERT_TRUE(m_engine.start());
    test::writeFile(m_confPath, "# comment\nfoo=bar\n");
    ASSERT_TRUE(m_rpc.changeGlobalOption("dir", "C:\\Down\\\"x\"y"));

    EXPECT_TRUE(m_worker.saveEngineOptions());
    const std::string written = test::readFile(m_confPath);
    EXPECT_NE(written.find("\ndir=C:\\Down\\xy\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("foo=bar\r\n"), std::string::npos);
}

TEST_F(WorkerOptionsTest, SaveWritesNothingWithoutAnEngine) {
    EXPECT_FALSE(m_worker.saveEngineOptions());
    EXPECT_FALSE(confWritten());
}

}  // namespace
}  // namespace vexel
