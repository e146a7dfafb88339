// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/ListeningProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using Kind = PortHolder::Kind;

// A TCP socket of this test process bound to one address; port 0 lets the
// kernel choose. Like aria2's, it sets SO_REUSEADDR. The IPv6 wildcard is
// IPv6-only, so 127.0.0.1 stays bindable next to it.
class TestSocket {
public:
    // Failure does not throw: ok() stays false and port() stays 0, so each test decides what a
    // failed bind means.
    TestSocket(const std::string& address, std::uint16_t port, bool listen = true) {
        // sockaddr_storage is large enough for either address family, and zeroing it clears the
        // fields that are not set below.
        sockaddr_storage storage{};
        socklen_t length = 0;
        const bool ipv6 = address.find(':') != std::string::npos;
        if (ipv6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            ::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr);
            length = sizeof *v6;
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            ::inet_pton(AF_INET, address.c_str(), &v4->sin_addr);
            length = sizeof *v4;
        }
        // The descriptor closes on exec, so programs started by a test do not become holders of
        // the port. A plain fork still shares it.
        m_fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (address == "::") {
            ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        }
        // With listen false the socket stops at the bound state, which holds the port but accepts
        // no connections.
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
               (!listen || ::listen(m_fd, 4) == 0);
        // After a bind to port 0 only getsockname can tell which port the kernel chose. It
        // overwrites storage with the bound address.
        if (m_ok) {
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&storage), &length);
            m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
        }
    }
    ~TestSocket() { ::close(m_fd); }
    // Each object closes its descriptor, so a copy would close the same number twice.
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    bool ok() const { return m_ok; }
    int fd() const { return m_fd; }
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    bool m_ok = false;
    std::uint16_t m_port = 0;
};

// Leaves 127.0.0.1:port in TIME_WAIT, the way an engine that closed its RPC
// connections and ended leaves its port.
std::uint16_t portInTimeWait() {
    TestSocket server("127.0.0.1", 0);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(::accept(server.fd(), nullptr, nullptr));
    // TIME_WAIT stays with the end that closes first. That is the accepted connection, whose local
    // port is the server's; the client closes only after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(client);
    // The listener closes on return, so nothing listens on the port any more and only the finished
    // connection remembers it.
    return server.port();
}

// Tries up to 500 times with 10 ms pauses, about 5 s plus the time the condition itself takes.
// False means it never held.
template <typename Condition>
bool waitUntil(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ListeningProcess, FindsListenersOnLoopbackAndWildcardAddresses) {
    struct Case {
        const char* address;
        bool listen;
        Kind expected;
    };
    for (const Case& c : {
             Case{"127.0.0.1", true, Kind::Process},
             Case{"0.0.0.0", true, Kind::Process},
             Case{"::1", true, Kind::Process},
             Case{"::", true, Kind::Process},
             Case{"::ffff:127.0.0.1", true, Kind::Process},
             // Not reachable at 127.0.0.1, and a bound socket that does not listen.
             Case{"127.0.0.2", true, Kind::Free},
             Case{"127.0.0.1", false, Kind::Free},
         }) {
        SCOPED_TRACE(std::string(c.address) + (c.listen ? " listening" : " bound"));
        // Lives for one round only, so its port is released before the next case.
        TestSocket socket(c.address, 0, c.listen);
        ASSERT_TRUE(socket.ok());
        const PortHolder holder = listeningProcess(socket.port());
        EXPECT_EQ(holder.kind, c.expected);
        // The pid is compared only when a process is expected; the Free cases make no claim about
        // it.
        if (c.expected == Kind::Process) {
            EXPECT_EQ(holder.pid, ::getpid());
        }
    }
}

TEST(ListeningProcess, OwnerThatNoSingleProcessAnswersForIsUnknown) {
    TestSocket socket("127.0.0.1", 0);
    ASSERT_TRUE(socket.ok());

    // The listening socket shared with a forked child: two holders.
    const pid_t sharer = ::fork();
    // The child only holds the inherited descriptor. It must not return from this block, or it
    // would go on running the tests as a second process.
    if (sharer == 0) {
        ::pause();
        ::_exit(0);
    }
    // Both processes hold the same socket, so naming either one would be a guess.
    EXPECT_EQ(listeningProcess(socket.port()).kind, Kind::Unknown);
    ::kill(sharer, SIGKILL);
    ::waitpid(sharer, nullptr, 0);
    // waitpid has confirmed that the child is gone, and its descriptor with it, so one holder
    // remains.
    EXPECT_EQ(listeningProcess(socket.port()).kind, Kind::Process);

    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to look from another user's side";
    }
    // Seen by another user, our descriptors cannot be read.
    const pid_t stranger = ::fork();
    // The child drops its own copy first, so the parent, which it may not inspect, is the only
    // holder left.
    if (stranger == 0) {
        ::close(socket.fd());
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        ::_exit(static_cast<int>(listeningProcess(socket.port()).kind));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    ASSERT_TRUE(WIFEXITED(status));
    // The exit status carries the Kind back, because a failed expectation inside the child would
    // not count in this process.
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Kind::Unknown));
}

TEST(ListeningProcess, ReadsArgumentsAndUserOfAProcess) {
    // The empty argument and the ones with spaces show that arguments are kept apart exactly,
    // neither dropped nor split.
    const std::vector<std::string> argv{
        "/usr/bin/python3", "-c", "import time; time.sleep(30)", "", "a b", "--conf-path=x) Z (y"};
    test::ChildProcess child(argv);
    // Until exec has happened the child can still show the arguments of this test program, so wait
    // for the expected first one.
    ASSERT_TRUE(waitUntil([&] {
        const auto arguments = processArguments(child.pid());
        return !arguments.empty() && arguments.front() == argv.front();
    }));
    EXPECT_EQ(processArguments(child.pid()), argv);
    EXPECT_EQ(processRealUid(child.pid()), ::getuid());
    // Once the child has been stopped there is nothing to read, which is reported as an empty list
    // and as no user id.
    child.stop();
    EXPECT_TRUE(processArguments(child.pid()).empty());
    EXPECT_EQ(processRealUid(child.pid()), std::nullopt);
}

TEST(ListeningProcess, FreeLoopbackPortAvoidsEveryLoopbackListener) {
    struct Case {
        const char* listenerAddress;  // nullptr: nothing listens
        bool timeWait;
        bool preferredOffered;
    };
    // TIME_WAIT alone must not cost the preferred port, while a listener on either loopback family
    // must.
    for (const Case& c : {
             Case{nullptr, false, true},
             Case{nullptr, true, true},
             Case{"127.0.0.1", false, false},
             // A bind test on 127.0.0.1 succeeds next to these.
             Case{"::1", false, false},
             Case{"::", false, false},
         }) {
        SCOPED_TRACE(c.listenerAddress != nullptr ? c.listenerAddress
                                                  : (c.timeWait ? "TIME_WAIT" : "free"));
        std::unique_ptr<TestSocket> listener;
        std::uint16_t preferred = 0;
        if (c.listenerAddress != nullptr) {
            // Stays open until the end of the round, so the port is taken while freeLoopbackPort
            // looks at it.
            listener = std::make_unique<TestSocket>(c.listenerAddress, 0);
            ASSERT_TRUE(listener->ok());
            preferred = listener->port();
        } else {
            preferred =
                c.timeWait ? portInTimeWait() : static_cast<std::uint16_t>(test::freeTcpPort());
        }

        const auto port = freeLoopbackPort(preferred);
        // A taken preferred port is no failure: another port has to be offered instead.
        ASSERT_TRUE(port.has_value());
        if (c.preferredOffered) {
            EXPECT_EQ(*port, preferred);
        } else {
            EXPECT_NE(*port, preferred);
        }
        // An engine listens on both loopback addresses.
        TestSocket v4("127.0.0.1", *port);
        // Opened while v4 still holds the same port number, so one number has to work in both
        // families at once.
        TestSocket v6("::1", *port);
        EXPECT_TRUE(v4.ok());
        EXPECT_TRUE(v6.ok());
    }
}

TEST(ListeningProcess, StopProcessKillsWhatIgnoresTermAndCountsZombiesAsGone) {
    test::Sandbox sandbox;
    // A program name that fakes the zombie state in /proc/P/stat.
    const std::string program = sandbox.path("x) Z (x");
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // An ignored signal stays ignored across exec, so sleep inherits bash's ignored TERM. Exec
    // also keeps the process id, and $0 is the program path passed last.
    test::ChildProcess child({"/bin/bash", "-c", "trap '' TERM; exec \"$0\" 30", program});
    // Before exec the child is still bash and may not have set its trap yet, so a TERM sent now
    // could end it early.
    ASSERT_TRUE(waitUntil([&] { return processExecutable(child.pid()) == program; }));

    constexpr auto grace = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(stopProcess(child.pid(), grace));
    // At least 300 ms must pass, which shows that the process got its full grace time before being
    // killed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, grace);
    // Still our unreaped child: a zombie.
    EXPECT_TRUE(stopProcess(child.pid(), grace));
    // A zero wait is enough because the child has already ended. The status 128 + 9 = 137 shows
    // that KILL ended it, not TERM.
    EXPECT_EQ(child.waitFor(std::chrono::milliseconds(0)), 128 + SIGKILL);
}

}  // namespace
}  // namespace vexel
