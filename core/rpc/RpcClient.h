// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/rpc/AddResult.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/rpc/TransportCounters.h"
#include "core/rpc/TransportOutcome.h"

namespace vexel {

class HttpConnection;

// The program's one JSON-RPC client of the aria2 engine: HTTP POST requests to
// the engine's endpoint (the local engine on 127.0.0.1, or one elsewhere over
// TLS) over connections kept alive for the whole run, so the status poll does
// not open a connection (nor shake hands) a second.
//
// Thread note: every operation may be called from any thread. A request takes
// a kept connection that no other request is using (or opens one) and gives it
// back when its answer is in, so a slow answer to one thread never holds up
// another's: there are as many connections as requests ever ran at once. The
// lock guards only the endpoint and the kept connections, never a request, and
// nothing is logged while it is held. Requests are synchronous; one is sent
// again only when a kept connection turned out closed before any of its answer
// came (see HttpConnection::post).
class RpcClient {
public:
    static constexpr int kDefaultPort = 2800;
    static constexpr std::chrono::milliseconds kConnectTimeLimit{3000};
    // A hung engine must not hold the worker for ever.
    static constexpr std::chrono::milliseconds kRequestTimeLimit{30000};
    // The largest request bodies sent, in bytes; a larger body is refused
    // whole rather than sent cut short. Each is one byte short of a round
    // size, and the hand-over's record limits are sized against them.
    static constexpr std::size_t kMaxRequestBytes = 100 * 1024 - 1;
    // A link with its options: a browser's cookies make it long, and what
    // the hand-over takes (up to a mebibyte) must fit with the request
    // around it; below the engine's own default limit of two.
    static constexpr std::size_t kMaxLinkRequestBytes = 1536 * 1024 - 1;
    // A torrent or metalink file in base64 with its request around it.
    static constexpr std::size_t kMaxFileRequestBytes = 2 * 1024 * 1024 + 99;
    static constexpr std::size_t kMaxShutdownRequestBytes = 299;
    // Connections kept open for later requests; one given back beyond these
    // (after more requests than this ran at once) is closed.
    static constexpr std::size_t kKeptConnections = 4;

    // `requestTimeLimit` bounds each request, from connecting to the end of
    // its answer; a request that runs out of time fails and its connection is
    // closed.
    explicit RpcClient(std::chrono::milliseconds requestTimeLimit = kRequestTimeLimit);
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // Points the client at http://127.0.0.1:<port>/jsonrpc with the engine's
    // secret. Called once, right after the engine was started; true when the
    // client is ready.
    bool initial(const std::string& secret, int port = kDefaultPort);
    // The same for an engine at `endpoint`, plain or over TLS.
    bool initial(const std::string& secret, const EngineEndpoint& endpoint);
    // Later requests go to `port` on the same host; the kept connections
    // are dropped (one a request is using, once its answer is in).
    void setPort(int port);

    // What a TLS endpoint's certificate turned out to be, from a connection
    // made without sending a request.
    struct CertificateCheck {
        TransportOutcome outcome = TransportOutcome::Refused;
        // Lowercase hex pairs joined by colons; empty when none was seen.
        std::string fingerprint;
    };
    // Connects (and shakes hands) without sending anything: with a pinned
    // endpoint whose pin is still empty, CertificateUnknown and the
    // fingerprint the user is to accept.
    CertificateCheck checkCertificate();
    // The transport outcome of the calling thread's last request, and the
    // certificate seen with it: tells "certificate changed" apart from an
    // engine that is away, whatever other threads' requests met meanwhile.
    CertificateCheck lastTransport() const;

    // `options` is the engine's option object for the new download (aria2's
    // option names), empty for the engine's defaults.
    AddResult addUri(const std::string& link, const nlohmann::json& options = {});
    // Unreadable, without a log line or a request, when the file cannot be read.
    AddResult addTorrent(const std::string& path, const nlohmann::json& options = {});
    // The same for a .metalink file; the engine answers with one gid per file
    // it describes, of which the first is kept.
    AddResult addMetalink(const std::string& path, const nlohmann::json& options = {});
    // The answer's "result" object, or JSON null.
    nlohmann::json getGlobalOption();
    bool changeGlobalOption(const std::string& name, const std::string& value);
    // The answer's "result" object, or JSON null.
    nlohmann::json getGlobalStat();
    // The engine ends soon after it answered; the outcome is only logged.
    void shutdownEngine();
    // Has the engine write its session file now; true when it answered "OK".
    bool saveSession();
    // One system.multicall: `calls` is an array of {"methodName", "params"}
    // whose params lack the token, which is put first here. The answer's
    // "result" array, or JSON null.
    nlohmann::json multicall(const nlohmann::json& calls);
    // One download by its gid; false when the engine refused.
    bool pause(const std::string& gid);
    bool unpause(const std::string& gid);
    bool remove(const std::string& gid);
    // Moves a waiting download `offset` places in the queue (negative: to
    // the front); false when the engine refused.
    bool changePosition(const std::string& gid, int offset);
    // Every download at once.
    bool pauseAll();
    bool unpauseAll();
    // aria2.changeOption: `options` (aria2's names) for one download.
    bool changeOption(const std::string& gid, const nlohmann::json& options);
    // Drops a stopped download from the engine's list of results.
    bool removeDownloadResult(const std::string& gid);
    // The status members `keys` of one download: the answer's "result"
    // object, or JSON null.
    nlohmann::json tellStatus(const std::string& gid, const std::vector<std::string>& keys);

    // Waits until the engine accepts connections on the RPC port, at most
    // `limit`; false when it did not. Takes no lock and sends no request.
    bool waitForEngine(std::chrono::milliseconds limit) const;

    std::string host() const;
    int port() const { return m_port; }
    // How many TCP connections the client has opened so far (keep-alive check).
    long connectionsOpened() const;
    // How many TLS handshakes the client has made so far.
    long handshakesMade() const;
    // How many requests have been sent so far.
    long requestsSent() const;

private:
    // One finished request: what came back, the result (or the engine's
    // error member), and the raw answer text for the failure line.
    struct Reply {
        enum class Kind { NoAnswer, TooLarge, Result, EngineError };
        Kind kind = Kind::NoAnswer;
        nlohmann::json result;
        std::string text;

        bool ok() const { return kind == Kind::Result; }
    };

    // A kept connection no request is using, or a new one, with the
    // endpoint the request is to go to; no connection before initial().
    struct Lease {
        std::unique_ptr<HttpConnection> connection;
        EngineEndpoint endpoint;
        // The endpoint's version when the lease was taken: a connection
        // given back after setPort is closed.
        unsigned generation = 0;
    };
    Lease takeConnection();
    void giveBack(Lease lease);

    // Posts the request (method, `params` after the token) when its body has
    // at most `maxBytes`; a larger body is not sent and gives a TooLarge Reply.
    Reply call(const char* method, const nlohmann::json& params, std::size_t maxBytes);
    Reply perform(const char* method, const std::string& body);
    // A method that takes one gid and answers with it.
    bool gidCall(const char* method, const std::string& gid);
    bool checkedCall(const char* method, const nlohmann::json& params);
    // An addUri or addTorrent answer; `tooLarge` is the reason given for a
    // request that was too large to send.
    static AddResult addResult(const char* name, const Reply& reply, const char* tooLarge);
    // addTorrent and addMetalink: `method` with the file's content in base64.
    AddResult addFile(const char* method, const std::string& path, const nlohmann::json& options,
                      const char* tooLarge);
    // The params array with "token:<secret>" put first, as the engine expects.
    nlohmann::json withTokenFirst(const nlohmann::json& params) const;

    std::chrono::milliseconds m_requestTimeLimit;
    // Tells this client's entries apart in each thread's last outcomes.
    const unsigned long m_serial;
    // 0 until initial(): the program reads it as "no engine yet".
    std::atomic<int> m_port{0};
    mutable std::mutex m_lock;
    std::string m_secret;
    EngineEndpoint m_endpoint;
    unsigned m_generation = 0;
    bool m_ready = false;
    // Counted into by every connection, so it outlives them.
    TransportCounters m_counters;
    std::atomic<long> m_requestsSent{0};
    // The kept connections no request is using, the last given back at the end.
    std::vector<std::unique_ptr<HttpConnection>> m_idle;
};

}  // namespace vexel
