// SPDX-License-Identifier: MIT
#include "core/rpc/RpcClient.h"
#include <cerrno>
#include <iterator>
#include <optional>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Base64.h"
#include "base/Logger.h"
#include "base/RegularFile.h"
#include "core/rpc/HttpConnection.h"
#include "core/rpc/JsonRpc.h"

namespace vexel {

namespace {

// How long one look at the engine's port may wait for the connection.
constexpr int kConnectWaitMs = 50;

// Serials are handed out once per process, so a new client cannot find the entry a destroyed one
// left in t_lastTransport, as could happen if the object's address were the key.
std::atomic<unsigned long> g_nextSerial{1};
// This thread's outcome of its last request, by client serial: the watch of
// an engine of another machine judges its own poll, not the worker's request
// that ran beside it. A thread's entries go with it.
thread_local std::unordered_map<unsigned long, RpcClient::CertificateCheck> t_lastTransport;

// The file's base64 text, or nothing when it cannot be read.
std::optional<std::string> readFileBase64(const std::string& path, std::size_t maxBytes,
                                          bool& tooLarge) {
    // A file that cannot fit the request is not read into memory beyond that.
    const std::optional<std::string> bytes = readRegularFile(path, FileLinks::Follow, maxBytes);
    if (!bytes) {
        // errno is read straight after the failed read, before another call can change it. An
        // oversized file returns an empty string, not nothing, so the caller must look at
        // `tooLarge` before using the text.
        tooLarge = errno == EFBIG;
        return tooLarge ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    return base64Encode(*bytes);
}

}  // namespace

RpcClient::RpcClient(std::chrono::milliseconds requestTimeLimit)
    : m_requestTimeLimit(requestTimeLimit), m_serial(g_nextSerial++) {}

RpcClient::~RpcClient() = default;

// Everything but the port keeps the defaults of EngineEndpoint.
bool RpcClient::initial(const std::string& secret, int port) {
    EngineEndpoint local;
    local.port = port;
    return initial(secret, local);
}

// Only stores the settings and contacts no engine, so the result is true in any case. Secret,
// endpoint and generation change under one lock. Idle connections are left alone here: an
// HttpConnection drops its old connection by itself when it is given a different endpoint.
bool RpcClient::initial(const std::string& secret, const EngineEndpoint& endpoint) {
    const std::lock_guard lock(m_lock);
    m_secret = secret;
    m_endpoint = endpoint;
    // A copy of the port for waitForEngine(), which does not use m_endpoint.
    m_port = endpoint.port;
    ++m_generation;
    m_ready = true;
    return true;
}

void RpcClient::setPort(int port) {
    const std::lock_guard lock(m_lock);
    m_endpoint.port = port;
    m_port = port;
    // Connections out on a lease cannot be reached from here; the new generation makes giveBack()
    // close them when they return.
    ++m_generation;
    for (const auto& connection : m_idle) {
        // The objects stay in the pool; only their connections go, and the next post opens new
        // ones.
        connection->close();
    }
}

std::string RpcClient::host() const {
    const std::lock_guard lock(m_lock);
    return m_endpoint.host;
}

// Borrows a connection as a request does, but the probe is neither counted in m_requestsSent nor
// recorded for lastTransport(). Before initial() there is no connection to borrow and the answer
// is a default CertificateCheck.
RpcClient::CertificateCheck RpcClient::checkCertificate() {
    Lease lease = takeConnection();
    if (!lease.connection) {
        return {};
    }
    const HttpConnection::Answer answer = lease.connection->probe(lease.endpoint);
    giveBack(std::move(lease));
    return {answer.outcome, answer.fingerprint};
}

// Answers for the calling thread only: what its last perform() on this client left, or a default
// value when it has sent nothing through this client yet.
RpcClient::CertificateCheck RpcClient::lastTransport() const {
    const auto found = t_lastTransport.find(m_serial);
    return found == t_lastTransport.end() ? CertificateCheck{} : found->second;
}

// The connection leaves the pool for the length of the lease, which gives it to one thread at a
// time as HttpConnection demands. The endpoint is copied, so a setPort() during the request does
// not alter it halfway. A lease without a connection means initial() has not run.
RpcClient::Lease RpcClient::takeConnection() {
    Lease lease;
    {
        const std::lock_guard lock(m_lock);
        if (!m_ready) {
            return lease;
        }
        lease.endpoint = m_endpoint;
        lease.generation = m_generation;
        if (!m_idle.empty()) {
            // giveBack() puts connections at the back too, so the one used last, the likeliest to
            // be still open, is taken first.
            lease.connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    if (!lease.connection) {
        // Made outside the lock. This opens no connection yet, since the endpoint is only given
        // with post() or probe().
        lease.connection =
            std::make_unique<HttpConnection>(kConnectTimeLimit, m_requestTimeLimit, m_counters);
    }
    return lease;
}

// The lease must hold a connection; callers return early when takeConnection() gave none.
void RpcClient::giveBack(Lease lease) {
    // Declared first, so a connection beyond those kept closes after the lock is let go.
    std::unique_ptr<HttpConnection> surplus;
    const std::lock_guard lock(m_lock);
    // A lease taken at generation 3 and returned after setPort() made it 4 still leads to the old
    // port, so its connection is closed before it goes back to the pool.
    if (lease.generation != m_generation) {
        lease.connection->close();
    }
    // This bounds the connections kept, not those in use: more threads than that can send at once,
    // and the extra connections end here.
    if (m_idle.size() < kKeptConnections) {
        m_idle.push_back(std::move(lease.connection));
    } else {
        surplus = std::move(lease.connection);
    }
}

namespace {

// The params of an add method: what to add, then the options when any;
// addTorrent takes its web seeds between the two.
nlohmann::json addParams(nlohmann::json what, const nlohmann::json& options, bool webSeeds) {
    // With options {"dir":"/d"} a link gives [["link"],{"dir":"/d"}] and a torrent gives
    // ["base64",[],{"dir":"/d"}]. The token is put in front later, by call().
    nlohmann::json params = nlohmann::json::array({std::move(what)});
    if (options.is_object() && !options.empty()) {
        if (webSeeds) {
            // The params go by position, so an empty list must hold the place of the web seeds;
            // without it the options would land there.
            params.push_back(nlohmann::json::array());
        }
        params.push_back(options);
    }
    return params;
}

}  // namespace

AddResult RpcClient::addUri(const std::string& link, const nlohmann::json& options) {
    // The link sits in an array of its own because aria2.addUri takes a list of addresses for one
    // download.
    const Reply reply =
        call("aria2.addUri", addParams(nlohmann::json::array({link}), options, false),
             kMaxLinkRequestBytes);
    return addResult("addUri", reply, "The link is too long to send to the engine.");
}

AddResult RpcClient::addTorrent(const std::string& path, const nlohmann::json& options) {
    return addFile("addTorrent", path, options,
                   "The torrent file is too large to send to the engine.");
}

AddResult RpcClient::addMetalink(const std::string& path, const nlohmann::json& options) {
    return addFile("addMetalink", path, options,
                   "The metalink file is too large to send to the engine.");
}

// An unreadable file ends here with no request and no log line. A file just within the size limit
// can still be refused by call(), which measures the whole body with token and options.
AddResult RpcClient::addFile(const char* method, const std::string& path,
                             const nlohmann::json& options, const char* tooLarge) {
    // Base64 makes four characters of three bytes; the body's frame is small.
    constexpr std::size_t kMaxFileBytes = kMaxFileRequestBytes / 4 * 3;
    bool oversized = false;
    const std::optional<std::string> encoded = readFileBase64(path, kMaxFileBytes, oversized);
    if (!encoded) {
        return {AddStatus::Unreadable, {}, {}};
    }
    Reply reply;
    // Builds the same reply call() gives for a body over its limit, so both cases get the same
    // reason and log line from addResult().
    if (oversized) {
        reply.kind = Reply::Kind::TooLarge;
    } else {
        // string_view compares the characters of the name; == on two plain char pointers would
        // compare addresses.
        reply = call((std::string("aria2.") + method).c_str(),
                     addParams(*encoded, options, std::string_view(method) == "addTorrent"),
                     kMaxFileRequestBytes);
    }
    return addResult(method, reply, tooLarge);
}

// Both successes return from inside the switch, so the log line at the end is reached only by
// failures.
AddResult RpcClient::addResult(const char* name, const Reply& reply, const char* tooLarge) {
    AddResult added;
    switch (reply.kind) {
        case Reply::Kind::Result:
            // aria2 answers an added download with its gid, nothing else.
            if (reply.result.is_string()) {
                added.status = AddStatus::Added;
                added.gid = reply.result.get<std::string>();
                return added;
            }
            // addMetalink: one gid per file.
            if (reply.result.is_array() && !reply.result.empty() && reply.result[0].is_string()) {
                // Only the first gid is kept: an answer of ["a1","b2"] is reported as a1.
                added.status = AddStatus::Added;
                added.gid = reply.result[0].get<std::string>();
                return added;
            }
            added.status = AddStatus::Refused;
            added.reason = "The engine answered without a download id.";
            break;
        case Reply::Kind::EngineError:
            added.status = AddStatus::Refused;
            // The type is checked before get<std::string>(), which throws on anything but a
            // string; an error of another shape gets the fixed text.
            added.reason = reply.result.is_object() && reply.result.contains("message") &&
                                   reply.result["message"].is_string()
                               ? reply.result["message"].get<std::string>()
                               : "The engine refused the download.";
            break;
        case Reply::Kind::TooLarge:
            added.status = AddStatus::Refused;
            added.reason = tooLarge;
            break;
        case Reply::Kind::NoAnswer:
            // Sets no reason, unlike the refusals above: the status alone tells the caller.
            added.status = AddStatus::Unreachable;
            break;
    }
    logLine(std::string("rpc error(") + name + "): error occur! recv msg:\n" + reply.text);
    return added;
}

// A failure gives a JSON null, so callers test for that before reading options.
nlohmann::json RpcClient::getGlobalOption() {
    Reply reply = call("aria2.getGlobalOption", nlohmann::json::array(), kMaxRequestBytes);
    if (!reply.ok()) {
        logLine("rpc error(getGlobalOption): no result field in response message! recv msg:\n" +
                reply.text);
        return nullptr;
    }
    logLine("rpc info(getGlobalOption): get globaloption successfully");
    // The result is a member of a local, which a plain return would copy; the move spares copying
    // the whole option object.
    return std::move(reply.result);
}

bool RpcClient::changeGlobalOption(const std::string& name, const std::string& value) {
    // The option name becomes the key, and the value is sent as a JSON string even when it is a
    // number: {"split":"5"}.
    const nlohmann::json option = nlohmann::json::object({{name, value}});
    const Reply reply =
        call("aria2.changeGlobalOption", nlohmann::json::array({option}), kMaxRequestBytes);
    if (!reply.ok()) {
        logLine("rpc error(changeGlobalOption): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok();
}

nlohmann::json RpcClient::getGlobalStat() {
    Reply reply = call("aria2.getGlobalStat", nlohmann::json::array(), kMaxRequestBytes);
    if (!reply.ok()) {
        logLine("rpc error(getGlobalStat): error occur! recv msg:\n" + reply.text);
        return nullptr;
    }
    return std::move(reply.result);
}

// The outcome goes to the log only; the caller does not learn whether the engine took the request.
void RpcClient::shutdownEngine() {
    const Reply reply = call("aria2.shutdown", nlohmann::json::array(), kMaxShutdownRequestBytes);
    if (!reply.ok()) {
        logLine("rpc error(shutdownEngine): error occur! recv msg:\n" + reply.text);
        return;
    }
    logLine("rpc info(shutdownEngine):  shutdown aria2 successfully");
}

bool RpcClient::saveSession() {
    const Reply reply = call("aria2.saveSession", nlohmann::json::array(), kMaxRequestBytes);
    // An answer alone is not enough: a result other than "OK" counts as not saved.
    const bool saved = reply.ok() && reply.result == "OK";
    if (!saved) {
        logLine("rpc error(saveSession): error occur! recv msg:\n" + reply.text);
    }
    return saved;
}

// The token goes into the params of each inner call, not in front of the list, since aria2 checks
// it per call: {"methodName":"aria2.pause","params":["g1"]} gets the params ["token:S","g1"]. That
// is why this goes to perform() directly; call() would add a token to the outer params.
nlohmann::json RpcClient::multicall(const nlohmann::json& calls) {
    nlohmann::json withToken = nlohmann::json::array();
    for (const auto& entry : calls) {
        // Entries must be objects, as JsonRpc::call() makes them, because value() throws on other
        // types. A missing params member counts as an empty list.
        withToken.push_back(
            {{"methodName", entry.value("methodName", "")},
             {"params", withTokenFirst(entry.value("params", nlohmann::json::array()))}});
    }
    // The body is this program's own lists, never outside text of unbounded
    // size, so it has no size limit beyond memory.
    Reply reply =
        perform("system.multicall", JsonRpc::requestBody(JsonRpc::request(
                                        "system.multicall", nlohmann::json::array({withToken}))));
    // This catches only a failure of the whole request. An inner call that failed is an entry in
    // the returned array, to be read with JsonRpc::multicallValue().
    if (!reply.ok() || !reply.result.is_array()) {
        logLine("rpc error(multicall): error occur! recv msg:\n" + reply.text.substr(0, 1000));
        return nullptr;
    }
    return std::move(reply.result);
}

bool RpcClient::pause(const std::string& gid) {
    return gidCall("aria2.pause", gid);
}

bool RpcClient::unpause(const std::string& gid) {
    return gidCall("aria2.unpause", gid);
}

bool RpcClient::remove(const std::string& gid) {
    return gidCall("aria2.remove", gid);
}

bool RpcClient::changePosition(const std::string& gid, int offset) {
    // POS_CUR makes the offset relative to the present place in the queue: -1 moves the download
    // one place forward, 1 one place back.
    return checkedCall("aria2.changePosition", nlohmann::json::array({gid, offset, "POS_CUR"}));
}

bool RpcClient::pauseAll() {
    return checkedCall("aria2.pauseAll", nlohmann::json::array());
}

bool RpcClient::unpauseAll() {
    return checkedCall("aria2.unpauseAll", nlohmann::json::array());
}

bool RpcClient::changeOption(const std::string& gid, const nlohmann::json& options) {
    const Reply reply =
        call("aria2.changeOption", nlohmann::json::array({gid, options}), kMaxRequestBytes);
    if (!reply.ok()) {
        logLine("rpc error(changeOption): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok();
}

bool RpcClient::removeDownloadResult(const std::string& gid) {
    return gidCall("aria2.removeDownloadResult", gid);
}

nlohmann::json RpcClient::tellStatus(const std::string& gid, const std::vector<std::string>& keys) {
    // The keys limit the answer to those fields; with an empty list aria2 sends them all.
    Reply reply = call("aria2.tellStatus", nlohmann::json::array({gid, keys}), kMaxRequestBytes);
    if (!reply.ok() || !reply.result.is_object()) {
        logLine("rpc error(tellStatus): error occur! recv msg:\n" + reply.text);
        return nullptr;
    }
    return std::move(reply.result);
}

bool RpcClient::gidCall(const char* method, const std::string& gid) {
    return checkedCall(method, nlohmann::json::array({gid}));
}

// The common path of commands whose result does not matter: the reply is reduced to whether the
// engine accepted it, and its text is logged when it did not.
bool RpcClient::checkedCall(const char* method, const nlohmann::json& params) {
    const Reply reply = call(method, params, kMaxRequestBytes);
    if (!reply.ok()) {
        logLine(std::string("rpc error(") + method + "): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok();
}

// Counts requests handed to a connection, failed ones too, but not bodies refused for their size.
long RpcClient::requestsSent() const {
    return m_requestsSent;
}

// The connections this client makes share m_counters, so the sum includes those already dropped.
long RpcClient::connectionsOpened() const {
    return m_counters.connectionsOpened;
}

long RpcClient::handshakesMade() const {
    return m_counters.handshakesMade;
}

nlohmann::json RpcClient::withTokenFirst(const nlohmann::json& params) const {
    std::string token = "token:";
    {
        // Held only while the secret is copied, since initial() may replace it from another
        // thread; the array is built without the lock.
        const std::lock_guard lock(m_lock);
        token += m_secret;
    }
    nlohmann::json withToken = nlohmann::json::array({std::move(token)});
    for (const auto& param : params) {
        withToken.push_back(param);
    }
    return withToken;
}

RpcClient::Reply RpcClient::call(const char* method, const nlohmann::json& params,
                                 std::size_t maxBytes) {
    // The limit applies to the finished text with the token in it, and a body of exactly maxBytes
    // is still sent.
    const std::string body = JsonRpc::requestBody(JsonRpc::request(method, withTokenFirst(params)));
    // A larger body is refused whole instead of being sent cut short.
    if (body.size() > maxBytes) {
        Reply reply;
        reply.kind = Reply::Kind::TooLarge;
        return reply;
    }
    return perform(method, body);
}

// Sends one finished body and sorts the answer. Transport failures are logged here by kind; the
// callers then log their own line with reply.text, which may be empty or a partial answer.
RpcClient::Reply RpcClient::perform(const char* method, const std::string& body) {
    Reply reply;
    Lease lease = takeConnection();
    // Before initial() nothing is sent, and the thread's entry in t_lastTransport stays as it was.
    if (!lease.connection) {
        return reply;
    }
    ++m_requestsSent;
    HttpConnection::Answer answer = lease.connection->post(lease.endpoint, "/jsonrpc", body);
    // Returned before the answer is looked at, so another thread can use the connection during the
    // parsing. A failed one goes back too, since its next post() can open a new connection.
    giveBack(std::move(lease));
    t_lastTransport[m_serial] = {answer.outcome, answer.fingerprint};
    // The request carried the secret; only the engine's answer is logged.
    if (answer.outcome == HttpConnection::Outcome::TimedOut) {
        logLine(std::string("rpc error(") + method + "): no answer in time, connection closed");
    } else if (answer.outcome == HttpConnection::Outcome::Broken) {
        logLine(std::string("rpc error(") + method + "): the answer broke off, connection closed");
    } else if (answer.outcome == HttpConnection::Outcome::CertificateChanged) {
        logLine(std::string("rpc error(") + method +
                "): certificate changed, nothing sent; the server showed " + answer.fingerprint);
    } else if (answer.outcome == HttpConnection::Outcome::CertificateUnknown) {
        logLine(std::string("rpc error(") + method +
                "): certificate not accepted yet, nothing sent");
    } else if (answer.outcome == HttpConnection::Outcome::TlsMissing) {
        // Here the body is a local explanation and not text from the engine. It is logged once and
        // cleared, so that callers do not log it again as a received message.
        logLine(std::string("rpc error(") + method + "): " + answer.body);
        answer.body.clear();
    } else if (answer.outcome == HttpConnection::Outcome::HandshakeFailed) {
        logLine(std::string("rpc error(") + method + "): TLS handshake failed: " + answer.body);
        answer.body.clear();
    }
    reply.text = std::move(answer.body);
    // A partial answer is kept as text for the log but never parsed.
    if (answer.outcome != HttpConnection::Outcome::Answered) {
        return reply;
    }
    // Error answers come with 4xx statuses; the JSON-RPC form alone decides.
    JsonRpc::Message message = JsonRpc::parse(reply.text);
    // A message of another kind, or text that is not JSON-RPC, sets neither kind nor result, and
    // only the text is passed on.
    if (message.kind == JsonRpc::Kind::Response) {
        reply.kind = Reply::Kind::Result;
        reply.result = std::move(message.body["result"]);
    } else if (message.kind == JsonRpc::Kind::Error) {
        reply.kind = Reply::Kind::EngineError;
        reply.result = std::move(message.body["error"]);
    }
    return reply;
}

// Only tests whether the port takes a TCP connection; no request is sent, so true does not mean
// that the engine has answered an RPC call.
bool RpcClient::waitForEngine(std::chrono::milliseconds limit) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is read once, so a setPort() during the wait has no effect on it. htons() puts the
    // high byte first: 2800 is 0x0af0 and goes out as 0a f0.
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    // Only the local engine is waited for, and it listens on IPv4 loopback.
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // The deadline is checked after each try, so even a limit of zero makes one. The wait can
    // overrun the limit by about the length of one try.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Non-blocking: a listener that never accepts (its queue full) would
        // hold a blocking connect far beyond the limit.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        bool listening = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                              sizeof address) == 0;
        // A non-blocking connect usually reports EINPROGRESS first; other errors, such as a
        // refused connection, count as not listening at once.
        if (fd >= 0 && !listening && errno == EINPROGRESS) {
            pollfd entry{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // A failed connect makes the socket writable as well, so poll() alone proves nothing;
            // SO_ERROR is 0 only when the connection was made.
            listening = ::poll(&entry, 1, kConnectWaitMs) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        // Each round makes a new socket, so this one is closed whatever the outcome; without that
        // a long wait would use up the descriptors.
        if (fd >= 0) {
            ::close(fd);
        }
        if (listening) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // A closed loopback port refuses at once, so without this pause the loop would spin until
        // the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vexel
