// SPDX-License-Identifier: MIT
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/handover/HandOverClient.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;

// A socket that listens but is never accepted from, as a main program that
// is stopped leaves it: the kernel takes connections and buffers what they
// send, up to the socket's buffer, and nobody answers.
class StuckReceiverTest : public ::testing::Test {
protected:
    StuckReceiverTest() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        m_path.copy(address.sun_path, sizeof address.sun_path - 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0) {
            ADD_FAILURE() << "cannot listen on " << m_path;
        }
    }
    ~StuckReceiverTest() override { closeListener(); }

    // Ends every connection still waiting to be accepted.
    void closeListener() {
        if (m_listener >= 0) {
            ::close(m_listener);
            m_listener = -1;
        }
    }

    test::Sandbox m_sandbox;
    const std::string m_path = m_sandbox.path("handover.sock");
    int m_listener = -1;
};

// A record sent whole but never answered is told apart from a refusal: the
// main program may still take it once it runs on.
TEST_F(StuckReceiverTest, ASentRecordWithoutAnswerIsNoAnswer) {
    EXPECT_EQ(HandOverClient(m_path).send("/tmp/a.torrent"), HandOverClient::Result::NoAnswer);
}

// A record longer than the socket buffers cannot be sent whole: the sending
// gives up in bounded time, and the record counts as refused (the receiver
// refuses what arrives of it as short).
TEST_F(StuckReceiverTest, ARecordThatCannotBeSentWholeIsRefusedInTime) {
    const std::string object =
        R"({"url":"https://example.org/","cookie":")" + std::string(1000 * 1000, 'c') + R"("})";
    const HandOverClient client(m_path);
    auto result = std::async(std::launch::async, [&] { return client.sendDownload(object); });
    const bool ended = result.wait_for(60s) == std::future_status::ready;
    // Unblocks a sender that waits for ever, so the test ends either way.
    closeListener();
    EXPECT_TRUE(ended);
    EXPECT_EQ(result.get(), HandOverClient::Result::Refused);
}

}  // namespace
}  // namespace vexel
