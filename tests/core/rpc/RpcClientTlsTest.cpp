// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/rpc/CertificateFingerprint.h"
#include "core/rpc/NotificationListener.h"
#include "core/rpc/NotificationQueue.h"
#include "core/rpc/RpcClient.h"
#include "core/rpc/TlsLibrary.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TlsTestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::opensslFingerprint;
using test::readFile;

// Resolves the symlink the kernel keeps for the running binary, so the result depends neither on
// argv[0] nor on the working directory. A failed read throws.
std::filesystem::path ownExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// Whether this process has mapped the TLS module (and with it OpenSSL).
bool tlsModuleMapped() {
    const std::string module = (ownExecutable().parent_path() / TlsLibrary::kFileName).string();
    // RTLD_NOLOAD makes this a question only: it gives a handle if the module is already mapped
    // and never maps it, so asking cannot change the answer. A handle adds a reference, which the
    // dlclose below gives back, leaving the module as it was.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

// Tries the condition at once and then every 25 ms, on the calling thread, and gives up with false
// after ten seconds. Wrap the call in ASSERT_TRUE where later steps depend on it.
template <typename Condition>
bool waitFor(Condition condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(25ms)) {
        if (condition()) {
            return true;
        }
    }
    return false;
}

class RpcClientTlsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the cases may take a running
    // engine for granted.
    void SetUp() override {
        ASSERT_TRUE(first.engine.start()) << readFile(first.folder + "/aria2c.out");
    }

    // Points the shared client at the endpoint and makes one poll. An object means an answer came;
    // after a failure the reason is still there to read in client.lastTransport().
    bool answers(const EngineEndpoint& endpoint) {
        client.initial(first.engine.secret(), endpoint);
        return client.getGlobalStat().is_object();
    }

    // The order of these members matters: `first` takes its folder from the sandbox, and
    // destruction runs backwards, so client and engine are gone before the sandbox is.
    test::Sandbox sandbox;
    test::TlsTestEngine first{sandbox.path("first")};
    RpcClient client{5s};
};

TEST_F(RpcClientTlsTest, SystemCasRefuseTheSelfMadeCertificate) {
    EXPECT_FALSE(answers(first.endpoint(CertificateTrust::SystemCas)));
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::HandshakeFailed);
    // The refusal has to come during the handshake, before the engine sees a request.
    EXPECT_EQ(first.requestsReceived(), 0);
}

TEST_F(RpcClientTlsTest, PickedCaOrCertificateFileIsTrusted) {
    EngineEndpoint endpoint = first.endpoint(CertificateTrust::CaFile);
    endpoint.caFile = first.caFile();
    EXPECT_TRUE(answers(endpoint));
    EXPECT_EQ(first.requestsReceived(), 1);

    // Each variant gets a client of its own, so that it must make its own handshake and cannot
    // pass on a connection kept from the variant before.
    RpcClient byCertificate{5s};
    // Here the engine's own certificate is the trusted file, in place of the CA that signed it.
    endpoint.caFile = first.certificate();
    byCertificate.initial(first.engine.secret(), endpoint);
    EXPECT_TRUE(byCertificate.getGlobalStat().is_object());

    // A name the certificate does not carry is refused even by its own CA.
    RpcClient byName{5s};
    // Only the host changes; the trusted file is the one that has just worked, so the failure can
    // come from nothing but the name.
    endpoint.host = "localhost";
    byName.initial(first.engine.secret(), endpoint);
    EXPECT_FALSE(byName.getGlobalStat().is_object());
    EXPECT_EQ(byName.lastTransport().outcome, TransportOutcome::HandshakeFailed);

    // A FIFO in the file's place is refused, not waited on for a writer.
    const std::string fifo = sandbox.path("ca-fifo.pem");
    // An ordinary open of a FIFO for reading blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RpcClient byFifo{5s};
    // Built afresh because the host was changed to localhost above; with that name left in, the
    // refusal would prove nothing about the FIFO.
    endpoint = first.endpoint(CertificateTrust::CaFile);
    endpoint.caFile = fifo;
    byFifo.initial(first.engine.secret(), endpoint);
    EXPECT_FALSE(byFifo.getGlobalStat().is_object());
}

TEST_F(RpcClientTlsTest, FirstUseShowsTheFingerprintWithoutSendingAnything) {
    client.initial(first.engine.secret(), first.endpoint(CertificateTrust::Pinned));
    const RpcClient::CertificateCheck check = client.checkCertificate();
    EXPECT_EQ(check.outcome, TransportOutcome::CertificateUnknown);
    // The expected value is worked out from the certificate file on disk, independently of what
    // the client saw in the handshake.
    EXPECT_EQ(check.fingerprint, opensslFingerprint(first.certificate(), first.folder));
    // A request without a pin is not sent either.
    EXPECT_TRUE(client.getGlobalStat().is_null());
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::CertificateUnknown);
    EXPECT_EQ(first.requestsReceived(), 0);
}

TEST_F(RpcClientTlsTest, PinAcceptsItsCertificateInEitherForm) {
    const std::string seen = opensslFingerprint(first.certificate(), first.folder);
    std::string bare = seen;
    // Turns a form like "ab:cd" into "abcd": remove moves the kept characters forward and erase
    // cuts off the leftover tail.
    bare.erase(std::remove(bare.begin(), bare.end(), ':'), bare.end());
    std::string upper = seen;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    for (const std::string& pin : {seen, bare, upper}) {
        // With one client for all three pins, a connection opened under the first could answer for
        // the others.
        RpcClient pinned{5s};
        EngineEndpoint endpoint = first.endpoint(CertificateTrust::Pinned);
        endpoint.pin = pin;
        pinned.initial(first.engine.secret(), endpoint);
        EXPECT_TRUE(pinned.getGlobalStat().is_object()) << pin;
    }
}

TEST_F(RpcClientTlsTest, AnotherCertificateUnderThePinIsCertificateChanged) {
    test::TlsTestEngine second(sandbox.path("second"));
    ASSERT_TRUE(second.engine.start()) << readFile(second.folder + "/aria2c.out");
    EngineEndpoint endpoint = second.endpoint(CertificateTrust::Pinned);
    // The pin belongs to the first engine while the endpoint is the second's, as if the
    // certificate had been replaced since it was pinned.
    endpoint.pin = opensslFingerprint(first.certificate(), first.folder);
    EXPECT_FALSE(answers(endpoint));
    const RpcClient::CertificateCheck last = client.lastTransport();
    EXPECT_EQ(last.outcome, TransportOutcome::CertificateChanged);
    // The fingerprint reported is the one just presented, not the pinned one.
    EXPECT_EQ(last.fingerprint, opensslFingerprint(second.certificate(), second.folder));

    // At once again: the refusal stands without another handshake.
    const long handshakes = client.handshakesMade();
    EXPECT_TRUE(client.getGlobalStat().is_null());
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::CertificateChanged);
    EXPECT_EQ(client.handshakesMade(), handshakes);
    EXPECT_EQ(second.requestsReceived(), 0);
}

TEST_F(RpcClientTlsTest, ManyPollsShareOneHandshake) {
    EngineEndpoint endpoint = first.endpoint(CertificateTrust::CaFile);
    endpoint.caFile = first.caFile();
    client.initial(first.engine.secret(), endpoint);
    for (int poll = 0; poll < 20; ++poll) {
        ASSERT_TRUE(client.getGlobalStat().is_object()) << poll;
    }
    // A client that reconnected for each poll would count 20 here. Both counters are checked, as a
    // handshake belongs to a connection and not to a request.
    EXPECT_EQ(client.handshakesMade(), 1);
    EXPECT_EQ(client.connectionsOpened(), 1);
}

TEST_F(RpcClientTlsTest, EventsArriveOverWssUnderThePin) {
    EngineEndpoint endpoint = first.endpoint(CertificateTrust::Pinned);
    NotificationQueue refusedQueue;
    // Counter and queue are declared before the listener that feeds them, so they outlive it even
    // when an ASSERT below leaves the test early. The counter is atomic because the callback may
    // run on another thread than this one.
    std::atomic<int> refusedEvents{0};
    refusedQueue.setOnEvent([&] { ++refusedEvents; });
    endpoint.pin = std::string(64, '0');
    NotificationListener refused(refusedQueue, endpoint);
    refused.start();

    endpoint.pin = opensslFingerprint(first.certificate(), first.folder);
    NotificationQueue queue;
    std::atomic<int> events{0};
    queue.setOnEvent([&] { ++events; });
    NotificationListener listener(queue, endpoint);
    listener.start();
    // The listener has to be connected before the download is added, or the start event could pass
    // before anyone is there to receive it.
    ASSERT_TRUE(waitFor([&] { return listener.connected(); }));

    client.initial(first.engine.secret(), endpoint);
    // Nothing listens on port 9: the download starts and goes on trying.
    ASSERT_EQ(client.addUri("http://127.0.0.1:9/nothing").status, AddStatus::Added);
    EXPECT_TRUE(waitFor([&] { return events > 0; }));
    // Checked only now, when the accepted listener has connected and received an event: the
    // refused one was started earlier and so had at least as long to do the same.
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(refusedEvents, 0);
    listener.stop();
    refused.stop();
}

// ctest runs each case in a process of its own; run all together, an earlier
// case may have loaded the module already.
TEST_F(RpcClientTlsTest, OnlyATlsEndpointLoadsTheTlsModule) {
    if (tlsModuleMapped()) {
        GTEST_SKIP() << "an earlier case in this process loaded the TLS module";
    }
    // Requests and events are both tried against a plain engine before the module is looked for,
    // since either path could be the one that loads it.
    test::TestEngine local(sandbox.path("local"));
    ASSERT_TRUE(local.start());
    RpcClient plain;
    plain.initial(local.secret(), local.rpcPort());
    ASSERT_TRUE(plain.getGlobalStat().is_object());
    EngineEndpoint localEvents;
    localEvents.port = local.rpcPort();
    NotificationQueue queue;
    NotificationListener listener(queue, localEvents);
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.connected(); }));
    listener.stop();
    EXPECT_FALSE(tlsModuleMapped());

    // The counterpart: the same process now uses TLS and the module does appear, which shows that
    // the check above was able to notice it.
    EngineEndpoint endpoint = first.endpoint(CertificateTrust::CaFile);
    endpoint.caFile = first.caFile();
    EXPECT_TRUE(answers(endpoint));
    EXPECT_TRUE(tlsModuleMapped());
}

// Without the module beside it or in the installed folder, a copy of this
// program reaches a TLS endpoint with a clear outcome and sends nothing.
// A fake server, as no real engine can be made to do this on cue: it takes
// each connection, reads the client's first handshake message and resets the
// connection, as an engine that is ending does.
class ResettingServer {
public:
    // The port stays 0 in the address, so the kernel picks a free one, and getsockname reads it
    // back for port(). The socket listens before the thread starts, so a client may connect right
    // after construction; its connection waits in the backlog until serve() accepts it.
    ResettingServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting down the listening socket makes the blocked accept fail, which ends serve(). The
    // descriptor is closed only after the join, as its number could otherwise be reused while the
    // thread still calls accept on it.
    ~ResettingServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    int accepted() const { return m_accepted; }

private:
    void serve() {
        for (int client; (client = ::accept(m_listener, nullptr, nullptr)) >= 0;) {
            ++m_accepted;
            char hello[512];
            // Waiting for the client's first bytes puts the reset in the middle of the handshake
            // and not before it. What was read does not matter.
            [[maybe_unused]] const ssize_t read = ::recv(client, hello, sizeof hello, 0);
            // Lingering switched on with a time of zero makes close send a reset instead of an
            // orderly end of the connection.
            const linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

TEST(RpcClientResetTest, AnEngineThatResetsTheHandshakeIsAwayNotFailingTls) {
    ResettingServer server;
    EngineEndpoint endpoint;
    endpoint.port = server.port();
    endpoint.tls = true;
    endpoint.trust = CertificateTrust::Pinned;
    // The server never presents a certificate, so this pin is never compared with one.
    endpoint.pin = std::string(64, 'a');
    RpcClient client{5s};
    client.initial("secret", endpoint);
    EXPECT_FALSE(client.getGlobalStat().is_object());
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::Refused);
    // Not held back like a failed handshake: the next look connects again.
    EXPECT_FALSE(client.getGlobalStat().is_object());
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::Refused);
    // Each of the two requests must have reached the server. More connections are allowed, so the
    // client is free to try again within one request.
    EXPECT_GE(server.accepted(), 2);
}

TEST(TlsModuleMissingTest, TlsEndpointAnswersTlsMissing) {
    // The test plays two roles. Without the variable it copies its own executable into an
    // otherwise empty folder and runs the copy; with the variable set it is that copy and goes on
    // to the checks below. Without this switch the copy would start copies in turn.
    if (std::getenv("VEXEL_TLS_MISSING_CHILD") == nullptr) {
        test::Sandbox sandbox;
        const std::string copy = sandbox.path("alone/test_rpc");
        std::filesystem::create_directories(sandbox.path("alone"));
        std::filesystem::copy_file(ownExecutable(), copy);
        const std::string out = sandbox.path("alone.out");
        ChildProcess alone(
            {"env", "VEXEL_TLS_MISSING_CHILD=1", copy, "--gtest_filter=TlsModuleMissingTest.*"},
            out);
        EXPECT_EQ(alone.waitFor(60s), 0) << readFile(out);
        // An exit code of 0 is not enough, as gtest also returns it when the filter matches
        // nothing or the test is skipped. This line shows that the one test ran and passed.
        EXPECT_NE(readFile(out).find("[  PASSED  ] 1 test"), std::string::npos) << readFile(out);
        return;
    }
    EngineEndpoint endpoint;
    endpoint.port = 9;
    endpoint.tls = true;
    RpcClient client{5s};
    client.initial("secret", endpoint);
    EXPECT_TRUE(client.getGlobalStat().is_null());
    EXPECT_EQ(client.lastTransport().outcome, TransportOutcome::TlsMissing);
    EXPECT_EQ(client.checkCertificate().outcome, TransportOutcome::TlsMissing);
    // The missing module is noticed before any connection is tried, so what listens on the port
    // plays no part.
    EXPECT_EQ(client.connectionsOpened(), 0);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(TlsLibrary::shared().error().rfind("TLS support missing: ", 0), 0u)
        << TlsLibrary::shared().error();

    NotificationQueue queue;
    NotificationListener listener(queue, endpoint);
    listener.start();
    EXPECT_FALSE(listener.connected());
    listener.stop();
}

TEST(RpcClientPlainTest, LoopbackStaysPlainWithoutHandshake) {
    test::Sandbox sandbox;
    test::TestEngine engine(sandbox.path("engine"));
    ASSERT_TRUE(engine.start());
    RpcClient client;
    client.initial(engine.secret(), engine.rpcPort());
    EXPECT_TRUE(client.getGlobalStat().is_object());
    EXPECT_EQ(client.handshakesMade(), 0);
    EXPECT_EQ(client.host(), "127.0.0.1");
}

TEST(CertificateFingerprintTest, NormalizesWhatTheUserPastes) {
    const std::string hex(64, 'a');
    std::string colons;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Puts a colon before every pair but the first: 32 pairs and 31 colons, 95 characters.
        colons += (i ? ":" : "") + hex.substr(i, 2);
    }
    EXPECT_EQ(normalizeFingerprint(colons), hex);
    EXPECT_EQ(normalizeFingerprint(std::string(64, 'A')), hex);
    // Too short, with 62 digits.
    EXPECT_FALSE(normalizeFingerprint(hex.substr(2)));
    // The right length, 63 digits and one more character, but "g" is not a hex digit.
    EXPECT_FALSE(normalizeFingerprint(hex.substr(1) + "g"));
    EXPECT_FALSE(normalizeFingerprint(""));
}

}  // namespace
}  // namespace vexel
