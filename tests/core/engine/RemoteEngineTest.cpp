// SPDX-License-Identifier: MIT
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/Translator.h"
#include "core/engine/NamedEnginePrompt.h"
#include "core/engine/ReconnectBackOff.h"
#include "core/engine/RemoteEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LinkRequest.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WaitUntil.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

TEST(ReconnectBackOffTest, DoublesUpToTheLongestAndStartsOverAfterAnAnswer) {
    ReconnectBackOff backOff(500ms, 3000ms);
    EXPECT_EQ(backOff.next(), 500ms);
    EXPECT_EQ(backOff.next(), 1000ms);
    EXPECT_EQ(backOff.next(), 2000ms);
    EXPECT_EQ(backOff.next(), 3000ms);
    EXPECT_EQ(backOff.next(), 3000ms);
    backOff.reset();
    EXPECT_EQ(backOff.next(), 500ms);
}

TEST(NamedEnginePromptTest, NamesTheEngineWhileAskedAndKeepsLocalPathsOnly) {
    test::FakeUserPrompt shown;
    DownloadNotice notice;
    notice.text = "finished";
    notice.path = "/home/user/Downloads/file.bin";
    NamedEnginePrompt local(shown, "This computer", NamedEnginePrompt::Files::Here);
    NamedEnginePrompt remote(shown, "NAS", NamedEnginePrompt::Files::Elsewhere);
    local.setNamed(false);
    local.downloadNotice(notice);
    local.setNamed(true);
    local.downloadNotice(notice);
    remote.downloadNotice(notice);
    remote.notify("queued", 1000);
    const auto notifications = shown.notifications();
    ASSERT_EQ(notifications.size(), 4u);
    EXPECT_EQ(notifications[0].text, "finished");
    EXPECT_EQ(notifications[0].path, notice.path);
    EXPECT_EQ(notifications[1].text, "This computer: finished");
    EXPECT_EQ(notifications[1].path, notice.path);
    EXPECT_EQ(notifications[2].text, "NAS: finished");
    EXPECT_EQ(notifications[2].path, "") << "a folder of another machine cannot be opened here";
    EXPECT_EQ(notifications[3].text, "NAS: queued");
}

// An engine the program did not start, reached over its RPC port like one on
// another machine, with a web server to download from.
class RemoteEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_served);
        test::writeFile(m_served + "/file.bin", std::string(100000, 'r'));
        m_web = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                     std::to_string(m_webPort), "--directory", m_served},
            m_sandbox.path("http.log"));
        ASSERT_TRUE(test::waitForPort(m_webPort, 10s));
    }

    std::unique_ptr<RemoteEngine> makeRemote(const std::string& secret) {
        EngineEndpoint endpoint;
        endpoint.port = m_engine.rpcPort();
        RemoteEngine::Timing timing;
        timing.idleInterval = 500ms;
        timing.firstRetry = 200ms;
        timing.longestRetry = 800ms;
        return std::make_unique<RemoteEngine>("NAS", endpoint, secret, m_prompt, timing);
    }

    bool reaches(RemoteEngine& remote, EngineState state) {
        return test::waitUntil([&] { return remote.status().state == state; }, 15s);
    }

    std::string served(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(m_webPort) + "/" + name;
    }

    // How many "finished" notices named the engine so far.
    std::size_t finishedNotices() const {
        const std::string text = "NAS: " + translate("download_finished_prompt");
        std::size_t count = 0;
        for (const auto& shown : m_prompt.notifications()) {
            if (shown.text == text) {
                ++count;
                // The file is on the engine's machine: no local folder to open.
                EXPECT_TRUE(shown.path.empty());
            }
        }
        return count;
    }

    // Adds a link and waits for one more notice naming the engine.
    void downloadCompletes(RemoteEngine& remote, const std::string& name) {
        const std::size_t before = finishedNotices();
        remote.pushRequest(test::addLink(served(name)));
        ASSERT_TRUE(test::waitUntil([&] { return finishedNotices() > before; }, 30s))
            << "no notice naming the engine";
        EXPECT_TRUE(std::filesystem::exists(m_engine.downloadDir() + "/" + name));
    }

    test::Sandbox m_sandbox;
    const std::string m_served = m_sandbox.path("served");
    const int m_webPort = test::freeTcpPort();
    std::unique_ptr<test::ChildProcess> m_web;
    test::TestEngine m_engine{m_sandbox.path("engine")};
    test::FakeUserPrompt m_prompt;
};

TEST_F(RemoteEngineTest, OnlineEngineTakesLinksAndItsNoticesNameIt) {
    ASSERT_TRUE(m_engine.start());
    auto remote = makeRemote(m_engine.secret());
    remote->start();
    ASSERT_TRUE(reaches(*remote, EngineState::Online));
    downloadCompletes(*remote, "file.bin");
}

TEST_F(RemoteEngineTest, LinksWaitForAnEngineThatIsAwayAndEventsResumeWhenItIsBack) {
    auto remote = makeRemote(m_engine.secret());
    remote->start();
    ASSERT_TRUE(reaches(*remote, EngineState::Offline));
    // Queued while nothing answers, sent once the engine is up.
    remote->pushRequest(test::addLink(served("file.bin")));
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(reaches(*remote, EngineState::Online));
    ASSERT_TRUE(test::waitUntil([&] { return finishedNotices() == 1; }, 30s));

    m_engine.process()->stop();
    ASSERT_TRUE(reaches(*remote, EngineState::Offline));
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(reaches(*remote, EngineState::Online));
    test::writeFile(m_served + "/second.bin", std::string(1000, 's'));
    downloadCompletes(*remote, "second.bin");
}

TEST_F(RemoteEngineTest, EngineBackAfterALongAbsenceAnnouncesALinkAddedAtOnce) {
    ASSERT_TRUE(m_engine.start());
    auto remote = makeRemote(m_engine.secret());
    remote->start();
    ASSERT_TRUE(reaches(*remote, EngineState::Online));
    m_engine.process()->stop();
    ASSERT_TRUE(reaches(*remote, EngineState::Offline));
    // Long enough for the event channel's own retries to reach their longest
    // pause: a link sent as soon as the engine answers would otherwise finish
    // before anyone listens for its completion.
    std::this_thread::sleep_for(8s);
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(reaches(*remote, EngineState::Online));
    test::writeFile(m_served + "/after.bin", std::string(1000, 'a'));
    downloadCompletes(*remote, "after.bin");
}

TEST_F(RemoteEngineTest, WrongSecretIsItsOwnStateAndAskedOncePerBackOffStep) {
    ASSERT_TRUE(m_engine.start());
    auto remote = makeRemote("not-the-secret");
    std::vector<EngineState> seen;
    std::mutex seenLock;
    remote->setStatusHandler([&](const RemoteEngineStatus& status) {
        const std::lock_guard guard(seenLock);
        seen.push_back(status.state);
    });
    const auto started = std::chrono::steady_clock::now();
    remote->start();
    ASSERT_TRUE(reaches(*remote, EngineState::WrongSecret));
    std::this_thread::sleep_for(3s);
    remote->stop();
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Pauses of 0.2, 0.4, 0.8, 0.8... s, stretched by the engine's late
    // answers to a wrong token: at most one ask per step.
    const long asked = remote->requestsSent();
    std::printf("wrong secret: %ld requests in %.1f s\n", asked, seconds);
    EXPECT_LE(asked, 2 + static_cast<long>(seconds / 0.8) + 2);
    const std::lock_guard guard(seenLock);
    EXPECT_EQ(seen, std::vector<EngineState>{EngineState::WrongSecret});
}

// Run as nobody with a process limit of one, where no thread can start: the
// engine says NotStarted, drops what it is sent and stops, and the process goes
// on. Exit code 0 when it did all that.
int startWithoutThreads() {
    constexpr uid_t kNobody = 65534;
    const rlimit oneProcess{1, 1};
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0 ||
        ::setrlimit(RLIMIT_NPROC, &oneProcess) != 0) {
        return 2;
    }
    test::FakeUserPrompt prompt;
    EngineEndpoint endpoint;
    endpoint.port = 9;
    RemoteEngine remote("NAS", endpoint, "secret", prompt);
    std::vector<EngineState> told;
    remote.setStatusHandler(
        [&](const RemoteEngineStatus& status) { told.push_back(status.state); });
    if (remote.start() || remote.status().state != EngineState::NotStarted ||
        told != std::vector<EngineState>{EngineState::NotStarted}) {
        return 3;
    }
    remote.pushRequest(test::addLink("http://example.invalid/file.bin"));
    remote.stop();
    return 0;
}

TEST(RemoteEngineThreadsTest, EngineWhoseThreadsCannotStartFailsAloneWithoutAnAbort) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a process limit binds only another user than root";
    }
    EXPECT_EXIT(std::_Exit(startWithoutThreads()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexel
