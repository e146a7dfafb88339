// SPDX-License-Identifier: MIT
#include "core/rpc/RpcClient.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Base64.h"
#include "base/Logger.h"
#include "core/rpc/JsonRpc.h"

namespace vexel {

namespace {

// The torrent's base64 text, or nothing when the file cannot be read.
std::optional<std::string> readTorrent(const std::string& path, std::size_t maxBytes,
                                       bool& tooLarge) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return std::nullopt;
    }
    // A file that cannot fit the request is not read into memory at all.
    if (static_cast<std::uint64_t>(size) > maxBytes) {
        tooLarge = true;
        return std::string();
    }
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) {
        return std::nullopt;
    }
    return base64Encode(bytes);
}

}  // namespace

RpcClient::RpcClient() = default;

RpcClient::~RpcClient() {
    const std::lock_guard lock(m_requestLock);
    if (m_curl != nullptr) {
        curl_easy_cleanup(m_curl);
    }
    if (m_globalInit) {
        curl_global_cleanup();
    }
}

bool RpcClient::initial(const std::string& secret, int port) {
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        return false;
    }
    m_globalInit = true;
    m_curl = curl_easy_init();
    if (m_curl == nullptr) {
        logLine("rpc error(initial): curl initial failed");
        return false;
    }
    m_secret = secret;
    m_host = "127.0.0.1";
    m_port = port;
    m_url = "http://" + m_host + ":" + std::to_string(m_port) + "/jsonrpc";
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &RpcClient::appendResponse);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    // The secret travels with every request: never through a proxy from the
    // environment, the engine is on this machine.
    curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
    return true;
}

namespace {

// Added with the gid, Refused with the engine's message, or Unreachable when
// no JSON-RPC answer came.
AddResult addResultOf(bool ok, const nlohmann::json& result, const std::string& text) {
    if (ok) {
        return {AddStatus::Added, result.is_string() ? result.get<std::string>() : "", ""};
    }
    const JsonRpc::Message message = JsonRpc::parse(text);
    const auto error = message.body.is_object() ? message.body.find("error") : message.body.end();
    if (message.body.is_object() && error != message.body.end() && error->is_object()) {
        const auto words = error->find("message");
        return {AddStatus::Refused, "",
                words != error->end() && words->is_string() ? words->get<std::string>() : text};
    }
    return {AddStatus::Unreachable, "", ""};
}

}  // namespace

AddResult RpcClient::addUri(const std::string& link) {
    const Reply reply = call("aria2.addUri", nlohmann::json::array({nlohmann::json::array({link})}),
                             kRequestBufferSize);
    if (!reply.ok) {
        logLine("rpc error(addUri): error occur! recv msg:\n" + reply.text);
    }
    if (reply.tooLarge) {
        return {AddStatus::Refused, "", "the link is too long"};
    }
    return addResultOf(reply.ok, reply.result, reply.text);
}

AddResult RpcClient::addTorrent(const std::string& path) {
    // Base64 makes four characters of three bytes; the body's frame is small.
    constexpr std::size_t kMaxFileBytes = kTorrentBufferSize / 4 * 3;
    bool tooLarge = false;
    const std::optional<std::string> encoded = readTorrent(path, kMaxFileBytes, tooLarge);
    if (!encoded) {
        return {AddStatus::Unreadable, "", ""};
    }
    Reply reply;
    if (!tooLarge) {
        reply = call("aria2.addTorrent", nlohmann::json::array({*encoded}), kTorrentBufferSize);
    }
    if (!reply.ok) {
        logLine("rpc error(addTorrent): error occur! recv msg:\n" + reply.text);
    }
    if (tooLarge || reply.tooLarge) {
        return {AddStatus::Refused, "", "the torrent file is too large"};
    }
    return addResultOf(reply.ok, reply.result, reply.text);
}

bool RpcClient::saveSession() {
    const Reply reply = call("aria2.saveSession", nlohmann::json::array(), kRequestBufferSize);
    if (!reply.ok) {
        logLine("rpc error(saveSession): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok;
}

void RpcClient::setPort(int port) {
    const std::lock_guard lock(m_requestLock);
    m_port = port;
    m_url = "http://" + m_host + ":" + std::to_string(m_port) + "/jsonrpc";
    if (m_curl != nullptr) {
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    }
}

nlohmann::json RpcClient::getGlobalOption() {
    Reply reply = call("aria2.getGlobalOption", nlohmann::json::array(), kRequestBufferSize);
    if (!reply.ok) {
        logLine("rpc error(getGlobalOption): no result field in response message! recv msg:\n" +
                reply.text);
        return nullptr;
    }
    logLine("rpc info(getGlobalOption): get globaloption successfully");
    return std::move(reply.result);
}

bool RpcClient::changeGlobalOption(const std::string& name, const std::string& value) {
    const nlohmann::json option = nlohmann::json::object({{name, value}});
    const Reply reply =
        call("aria2.changeGlobalOption", nlohmann::json::array({option}), kRequestBufferSize);
    if (!reply.ok) {
        logLine("rpc error(changeGlobalOption): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok;
}

nlohmann::json RpcClient::getGlobalStat() {
    Reply reply = call("aria2.getGlobalStat", nlohmann::json::array(), kRequestBufferSize);
    if (!reply.ok) {
        logLine("rpc error(getGlobalStat): error occur! recv msg:\n" + reply.text);
        return nullptr;
    }
    return std::move(reply.result);
}

void RpcClient::shutdownEngine() {
    const Reply reply = call("aria2.shutdown", nlohmann::json::array(), kShutdownBufferSize);
    if (!reply.ok) {
        logLine("rpc error(shutdownEngine): error occur! recv msg:\n" + reply.text);
        return;
    }
    logLine("rpc info(shutdownEngine):  shutdown aria2 successfully");
}

nlohmann::json RpcClient::multicall(const nlohmann::json& calls) {
    nlohmann::json withToken = nlohmann::json::array();
    for (const auto& entry : calls) {
        withToken.push_back(
            {{"methodName", entry.value("methodName", "")},
             {"params", withTokenFirst(entry.value("params", nlohmann::json::array()))}});
    }
    // The body is this program's own lists, never outside text of unbounded
    // size, so it has no buffer limit beyond memory.
    Reply reply = perform(JsonRpc::requestBody(
        JsonRpc::request("system.multicall", nlohmann::json::array({withToken}))));
    if (!reply.ok || !reply.result.is_array()) {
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

bool RpcClient::removeDownloadResult(const std::string& gid) {
    return gidCall("aria2.removeDownloadResult", gid);
}

nlohmann::json RpcClient::tellStatus(const std::string& gid, const std::vector<std::string>& keys) {
    Reply reply = call("aria2.tellStatus", nlohmann::json::array({gid, keys}), kRequestBufferSize);
    if (!reply.ok || !reply.result.is_object()) {
        logLine("rpc error(tellStatus): error occur! recv msg:\n" + reply.text);
        return nullptr;
    }
    return std::move(reply.result);
}

bool RpcClient::gidCall(const char* method, const std::string& gid) {
    const Reply reply = call(method, nlohmann::json::array({gid}), kRequestBufferSize);
    if (!reply.ok) {
        logLine(std::string("rpc error(") + method + "): error occur! recv msg:\n" + reply.text);
    }
    return reply.ok;
}

long RpcClient::requestsSent() const {
    const std::lock_guard lock(m_requestLock);
    return m_requestsSent;
}

long RpcClient::connectionsOpened() const {
    const std::lock_guard lock(m_requestLock);
    return m_connectionsOpened;
}

nlohmann::json RpcClient::withTokenFirst(const nlohmann::json& params) const {
    nlohmann::json withToken = nlohmann::json::array({"token:" + m_secret});
    for (const auto& param : params) {
        withToken.push_back(param);
    }
    return withToken;
}

RpcClient::Reply RpcClient::call(const char* method, const nlohmann::json& params,
                                 std::size_t bufferSize) {
    const std::string body = JsonRpc::requestBody(JsonRpc::request(method, withTokenFirst(params)));
    // The body and its terminating zero must fit the request's buffer; a
    // larger one is refused whole instead of being sent cut short.
    if (body.size() + 1 > bufferSize) {
        Reply refused;
        refused.tooLarge = true;
        return refused;
    }
    return perform(body);
}

RpcClient::Reply RpcClient::perform(const std::string& body) {
    Reply reply;
    {
        const std::lock_guard lock(m_requestLock);
        if (m_curl == nullptr) {
            return reply;
        }
        ++m_requestsSent;
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // A failed transfer (engine not listening) leaves the answer empty.
        curl_easy_perform(m_curl);
        long connects = 0;
        if (curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) {
            m_connectionsOpened += connects;
        }
        reply.text.swap(m_responseText);
    }
    JsonRpc::Message message = JsonRpc::parse(reply.text);
    if (message.kind == JsonRpc::Kind::Response) {
        reply.ok = true;
        reply.result = std::move(message.body["result"]);
    }
    return reply;
}

// Thread note: libcurl calls this inside curl_easy_perform, on the requesting
// thread, while requestLock is held.
std::size_t RpcClient::appendResponse(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t bytes = size * count;
    static_cast<RpcClient*>(self)->m_responseText.append(data, bytes);
    return bytes;
}

bool RpcClient::waitForEngine(std::chrono::milliseconds limit) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    ::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool listening = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                                    sizeof address) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (listening) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vexel
