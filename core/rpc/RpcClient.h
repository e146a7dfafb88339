// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace vexel {

// The program's one JSON-RPC client of the aria2 engine: HTTP POST requests to
// 127.0.0.1 over one libcurl handle kept for the whole run, so the status poll
// reuses one kept-alive connection.
//
// Thread note: every operation may be called from any thread; requestLock
// serialises the handle and the answer text, and nothing is logged while it is
// held. Requests are synchronous and never retried.
// What became of a download handed to the engine.
enum class AddStatus { Added, Refused, Unreachable, Unreadable };
struct AddResult {
    AddStatus status = AddStatus::Unreachable;
    // The engine's gid when Added.
    std::string gid;
    // The engine's own words when Refused.
    std::string reason;

    explicit operator bool() const { return status == AddStatus::Added; }
};

class RpcClient {
public:
    static constexpr int kDefaultPort = 2800;
    // The hard size limits of the request bodies, terminating zero included.
    static constexpr std::size_t kRequestBufferSize = 102400;
    static constexpr std::size_t kTorrentBufferSize = 2097252;
    static constexpr std::size_t kShutdownBufferSize = 300;

    RpcClient();
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // Sets up libcurl and the handle for http://127.0.0.1:<port>/jsonrpc.
    // Called once, right after the engine was started; false when libcurl
    // cannot be set up.
    bool initial(const std::string& secret, int port = kDefaultPort);

    AddResult addUri(const std::string& link);
    // Unreadable, without a log line, when the file cannot be read.
    AddResult addTorrent(const std::string& path);
    // Writes the engine's session file now; false when it did not.
    bool saveSession();
    // Later requests go to this port on the same host. Any thread.
    void setPort(int port);
    // The answer's "result" object, or JSON null.
    nlohmann::json getGlobalOption();
    bool changeGlobalOption(const std::string& name, const std::string& value);
    // The answer's "result" object, or JSON null.
    nlohmann::json getGlobalStat();
    // The engine ends soon after it answered; the outcome is only logged.
    void shutdownEngine();
    // One system.multicall: `calls` is an array of {"methodName", "params"}
    // whose params lack the token, which is put first here. The answer's
    // "result" array, or JSON null.
    nlohmann::json multicall(const nlohmann::json& calls);
    // One download by its gid; false when the engine refused.
    bool pause(const std::string& gid);
    bool unpause(const std::string& gid);
    bool remove(const std::string& gid);
    // Drops a stopped download from the engine's list of results.
    bool removeDownloadResult(const std::string& gid);
    // The status members `keys` of one download: the answer's "result"
    // object, or JSON null.
    nlohmann::json tellStatus(const std::string& gid, const std::vector<std::string>& keys);

    // Waits until the engine accepts connections on the RPC port, at most
    // `limit`; false when it did not. Takes no lock and sends no request.
    bool waitForEngine(std::chrono::milliseconds limit) const;

    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    // How many TCP connections the handle has opened so far (keep-alive check).
    long connectionsOpened() const;
    // How many requests have been sent so far.
    long requestsSent() const;

private:
    // One finished request: whether the answer was a JSON-RPC result, the
    // result itself, and the raw answer text for the failure line.
    struct Reply {
        bool ok = false;
        // The body was not sent: it does not fit the request's buffer.
        bool tooLarge = false;
        nlohmann::json result;
        std::string text;
    };

    // Posts the request (method, `params` after the token) when its body fits
    // bufferSize; an oversized body is not sent and gives a failed Reply.
    Reply call(const char* method, const nlohmann::json& params, std::size_t bufferSize);
    Reply perform(const std::string& body);
    // A method that takes one gid and answers with it.
    bool gidCall(const char* method, const std::string& gid);
    // The params array with "token:<secret>" put first, as the engine expects.
    nlohmann::json withTokenFirst(const nlohmann::json& params) const;

    static std::size_t appendResponse(char* data, std::size_t size, std::size_t count, void* self);

    std::string m_secret;
    std::string m_host;
    std::atomic<int> m_port{0};
    std::string m_url;
    CURL* m_curl = nullptr;
    bool m_globalInit = false;
    mutable std::mutex m_requestLock;
    std::string m_responseText;
    long m_connectionsOpened = 0;
    long m_requestsSent = 0;
};

}  // namespace vexel
