// SPDX-License-Identifier: MIT
#include "core/handover/HandOverReceiver.h"
#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/downloads/DownloadLink.h"
#include "core/downloads/LinkPassword.h"
#include "core/handover/HandOverClient.h"
#include "core/handover/HandOverRecord.h"
#include "core/rpc/RpcClient.h"
#include "platform/RuntimeDir.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

using Clock = std::chrono::steady_clock;

// Each open connection holds a file descriptor. One more than this drops the
// oldest, so peers that connect and say nothing cannot keep a sender waiting
// for long.
constexpr std::size_t kMaxConnections = 256;
// A sender writes its whole record within milliseconds of connecting; a
// connection open longer than this may be dropped to make room.
constexpr std::chrono::milliseconds kGraceBeforeDrop{500};
// Once the process has no file descriptor left, accepting rests this long
// rather than waking poll again at once.
constexpr std::chrono::milliseconds kAcceptRest{100};
constexpr int kNotificationTimeoutMs = 5000;
static_assert(kHandOverMaxLinkBytes == kMaxLinkBytes);
// A sender hears the answer to every record taken here: it waits longer than a
// record may take from its connection on, since no peer waits to be accepted.
static_assert(HandOverClient::kReplyTimeLimit > 2 * HandOverReceiver::kRecordTimeLimit);

void logError(const std::string& text) {
    logLine("FileRelation error(HandOverReceiver): " + text);
}

struct Connection {
    int fd = -1;
    std::string data;
    Clock::time_point opened;
    Clock::time_point deadline;
};

enum class Progress { NeedMore, Complete, Refused, Gone };

// The longest text a record of `kind` may carry; while the kind byte has not
// arrived, the longest of any kind. Other kinds are read up to a path's length
// and refused for what they are.
std::uint32_t longestText(std::optional<HandOverKind> kind) {
    if (!kind || *kind == HandOverKind::Download) {
        return kHandOverMaxDownloadBytes;
    }
    return *kind == HandOverKind::Link ? kHandOverMaxLinkBytes : kHandOverMaxPathBytes;
}

// A browser's record, once taken, becomes one engine request: its link and
// options (no longer than the record once parsed) with the request around
// them. What is taken here must fit it, or the browser would hear "ok" for a
// link the engine never gets.
static_assert(kHandOverMaxDownloadBytes + 64 * 1024 <= RpcClient::kMaxLinkRequestBytes);

// A Download record's link and options, checked as a Link record's link is;
// nothing, with `reason` set, when the object is not one.
std::optional<HandOverReceiver::Record> downloadOf(const std::string& text, std::string& reason) {
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    const auto url = object.is_object() ? object.find("url") : object.end();
    if (!object.is_object() || url == object.end() || !url->is_string()) {
        reason = "a download record that is no object with a url";
        return std::nullopt;
    }
    const std::string link = url->get<std::string>();
    if (!hasLinkScheme(link) || link.size() > kHandOverMaxLinkBytes) {
        reason = "a download record's link of a scheme or length not taken: " + link.substr(0, 64);
        return std::nullopt;
    }
    std::optional<DownloadOptions> options = optionsFromHandOver(object);
    if (!options) {
        reason = "a download record with unknown or wrongly typed members";
        return std::nullopt;
    }
    if (auto wrong = checkDownloadOptions(*options)) {
        reason = "a download record's options: " + *wrong;
        return std::nullopt;
    }
    return HandOverReceiver::Record{HandOverKind::Link, link, std::move(*options)};
}

// Reads what the peer sent so far. Refuses as soon as the record cannot be
// well-formed, so an over-long one is never read to its end.
Progress readRecord(Connection& connection, std::string& reason) {
    char chunk[1024];
    for (;;) {
        const ssize_t count = ::read(connection.fd, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK ? Progress::NeedMore : Progress::Gone;
        }
        const bool ended = count == 0;
        connection.data.append(chunk, static_cast<std::size_t>(count));
        if (connection.data.size() < kHandOverLengthBytes) {
            if (!ended) {
                continue;
            }
            reason = "short record of " + std::to_string(connection.data.size()) + " bytes";
            return Progress::Refused;
        }
        const std::uint32_t word = decodeHandOverLength(connection.data.data());
        // A kind byte comes before the text of a typed record.
        const std::uint32_t kindBytes = (word & kHandOverKindFlag) != 0 ? 1 : 0;
        const std::uint32_t length = word & ~kHandOverKindFlag;
        const std::size_t received = connection.data.size() - kHandOverLengthBytes;
        const std::optional<HandOverKind> kind =
            kindBytes == 0 ? std::optional(HandOverKind::Path)
            : received > 0
                ? std::optional(static_cast<HandOverKind>(connection.data[kHandOverLengthBytes]))
                : std::nullopt;
        if (length < kindBytes || length > longestText(kind) + kindBytes ||
            (length == 0 && kindBytes == 0)) {
            reason = "record length " + std::to_string(word);
            return Progress::Refused;
        }
        if (received > length) {
            reason = "more bytes than the announced " + std::to_string(length);
            return Progress::Refused;
        }
        if (!ended) {
            continue;
        }
        if (received < length) {
            reason = "short record: " + std::to_string(received) + " of " + std::to_string(length) +
                     " bytes";
            return Progress::Refused;
        }
        return Progress::Complete;
    }
}

void answer(int fd, char reply) {
    ::send(fd, &reply, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

bool samePeerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        logError("cannot read the peer's credentials (error code " + std::to_string(errno) + ")");
        return false;
    }
    if (peer.uid != ::geteuid()) {
        logError("refused a peer of user id " + std::to_string(peer.uid));
        return false;
    }
    return true;
}

// Until the first connection's deadline or `acceptAt`, whichever comes first;
// -1 when there is neither.
int waitMilliseconds(const std::vector<Connection>& connections,
                     std::optional<Clock::time_point> acceptAt) {
    std::optional<Clock::time_point> first = acceptAt;
    for (const Connection& connection : connections) {
        first = std::min(first.value_or(connection.deadline), connection.deadline);
    }
    if (!first) {
        return -1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*first - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count() + 1, 0));
}

// What a complete record asks for; nothing, with `reason` set, when it is not
// well-formed.
std::optional<HandOverReceiver::Record> recordOf(const std::string& data, std::string& reason) {
    const bool typed = (decodeHandOverLength(data.data()) & kHandOverKindFlag) != 0;
    std::string text = data.substr(kHandOverLengthBytes + (typed ? 1 : 0));
    const auto kind =
        typed ? static_cast<HandOverKind>(data[kHandOverLengthBytes]) : HandOverKind::Path;
    // Cutting at the zero would hand over a different path than was sent.
    if (text.find('\0') != std::string::npos) {
        reason = "a record holding a zero byte";
        return std::nullopt;
    }
    switch (kind) {
        case HandOverKind::Path:
            if (text.empty()) {
                reason = "a record with an empty path";
                return std::nullopt;
            }
            return HandOverReceiver::Record{kind, std::move(text)};
        case HandOverKind::Link:
            if (!hasLinkScheme(text)) {
                // Never more than the start of it: it may be long and is no link we take.
                reason = "a link of a scheme not taken: " + text.substr(0, 64);
                return std::nullopt;
            }
            return HandOverReceiver::Record{kind, std::move(text)};
        case HandOverKind::Download:
            return downloadOf(text, reason);
        case HandOverKind::ShowWindow:
            if (!text.empty()) {
                reason = "a show-window record with text";
                return std::nullopt;
            }
            return HandOverReceiver::Record{kind, {}};
    }
    reason = "a record of unknown kind " + std::to_string(static_cast<int>(kind));
    return std::nullopt;
}

// Moves one connection on; false once it is answered and closed.
bool serve(Connection& connection, bool readable, const HandOverReceiver::RecordHandler& onRecord,
           std::chrono::milliseconds limit) {
    if (!readable) {
        if (Clock::now() < connection.deadline) {
            return true;
        }
        logError("refused a record not complete within " + std::to_string(limit.count()) + " ms");
        answer(connection.fd, kHandOverRefused);
        return false;
    }
    std::string reason;
    switch (readRecord(connection, reason)) {
        case Progress::NeedMore:
            return true;
        case Progress::Gone:
            ::close(connection.fd);
            return false;
        case Progress::Refused:
            logError("refused a record: " + reason);
            answer(connection.fd, kHandOverRefused);
            return false;
        case Progress::Complete:
            break;
    }
    const std::optional<HandOverReceiver::Record> record = recordOf(connection.data, reason);
    if (!record) {
        logError("refused " + reason);
        answer(connection.fd, kHandOverRefused);
        return false;
    }
    onRecord(*record);
    answer(connection.fd, kHandOverAccepted);
    return false;
}

// Makes room for one more: the oldest connection gets a last read, which may
// still complete its record, and is refused when it does not.
void dropOldest(std::vector<Connection>& connections,
                const HandOverReceiver::RecordHandler& onRecord, std::chrono::milliseconds limit) {
    Connection& oldest = connections.front();
    if (serve(oldest, true, onRecord, limit)) {
        logError("refused the oldest of " + std::to_string(connections.size()) +
                 " open connections to make room for a new one");
        answer(oldest.fd, kHandOverRefused);
    }
    connections.erase(connections.begin());
}

// When a new peer can be taken: at once while there is room, else once the
// oldest connection has had its time to send.
Clock::time_point roomAt(const std::vector<Connection>& connections) {
    return connections.size() < kMaxConnections ? Clock::time_point{}
                                                : connections.front().opened + kGraceBeforeDrop;
}

// Takes the peers waiting to connect, one round's worth, each with its own
// deadline; `connections` stays in the order they came. False when the
// process is out of file descriptors.
bool acceptPeers(int listenFd, std::vector<Connection>& connections,
                 const HandOverReceiver::RecordHandler& onRecord, std::chrono::milliseconds limit) {
    for (std::size_t round = 0; round < kMaxConnections && Clock::now() >= roomAt(connections);
         ++round) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) {
            continue;
        }
        if (fd < 0) {
            if (errno != EMFILE && errno != ENFILE) {
                return true;
            }
            logError("cannot accept a peer (error code " + std::to_string(errno) + ")");
            return false;
        }
        if (!samePeerUser(fd)) {
            ::close(fd);
            continue;
        }
        if (connections.size() >= kMaxConnections) {
            dropOldest(connections, onRecord, limit);
        }
        const Clock::time_point now = Clock::now();
        connections.push_back({fd, {}, now, now + limit});
    }
    return true;
}

}  // namespace

HandOverReceiver::HandOverReceiver(std::string socketPath, RecordHandler onRecord,
                                   std::chrono::milliseconds recordTimeLimit)
    : m_socketPath(std::move(socketPath)),
      m_onRecord(std::move(onRecord)),
      m_recordTimeLimit(recordTimeLimit) {}

HandOverReceiver::~HandOverReceiver() {
    stop();
}

std::string HandOverReceiver::defaultSocketPath() {
    const std::string folder = runtimeDir();
    return folder.empty() ? std::string() : folder + "/" + std::string(kHandOverSocketName);
}

bool HandOverReceiver::start() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_socketPath.empty() || m_socketPath.size() >= sizeof address.sun_path) {
        logError("no usable socket path: \"" + m_socketPath + "\"");
        return false;
    }
    m_socketPath.copy(address.sun_path, m_socketPath.size());

    // We hold the single-instance lock, so a socket left here is a dead run's.
    struct stat info {};
    if (::lstat(m_socketPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        ::unlink(m_socketPath.c_str());
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool listening =
        m_listenFd >= 0 &&
        ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(m_socketPath.c_str(), 0600) == 0 && ::listen(m_listenFd, SOMAXCONN) == 0;
    int wake[2] = {-1, -1};
    if (!listening || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        logError("cannot listen on " + m_socketPath + " (error code " + std::to_string(errno) +
                 ")");
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
        }
        return false;
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_thread = std::thread(&HandOverReceiver::run, this);
    return true;
}

void HandOverReceiver::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    const char wake = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wakeWrite, &wake, 1);
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_listenFd = m_wakeRead = m_wakeWrite = -1;
    ::unlink(m_socketPath.c_str());
}

void HandOverReceiver::run() {
    // Oldest first.
    std::vector<Connection> connections;
    // After the process ran out of file descriptors.
    Clock::time_point restUntil;
    for (;;) {
        const Clock::time_point acceptAt = std::max(restUntil, roomAt(connections));
        const bool accepting = Clock::now() >= acceptAt;
        std::vector<pollfd> watched;
        watched.push_back({m_wakeRead, POLLIN, 0});
        watched.push_back({accepting ? m_listenFd : -1, POLLIN, 0});
        for (const Connection& connection : connections) {
            watched.push_back({connection.fd, POLLIN, 0});
        }
        const int wait =
            waitMilliseconds(connections, accepting ? std::nullopt : std::optional(acceptAt));
        if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR) {
            logError("poll failed (error code " + std::to_string(errno) + ")");
            break;
        }
        if (watched[0].revents != 0) {
            break;
        }

        std::vector<Connection> open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (serve(connections[i], watched[i + 2].revents != 0, m_onRecord, m_recordTimeLimit)) {
                open.push_back(std::move(connections[i]));
            }
        }
        connections = std::move(open);
        if (watched[1].revents != 0 &&
            !acceptPeers(m_listenFd, connections, m_onRecord, m_recordTimeLimit)) {
            restUntil = Clock::now() + kAcceptRest;
        }
    }
    for (const Connection& connection : connections) {
        ::close(connection.fd);
    }
}

namespace {

void queueHandedOver(const DownloadLink& link, const DownloadOptions& options,
                     const RequestSink& pushRequest, UserPrompt& prompt, bool engineOnline,
                     const char* waitsKey) {
    pushRequest(AddLink{link, options, true});
    if (!engineOnline) {
        prompt.notify(translate(waitsKey), kNotificationTimeoutMs);
    }
}

}  // namespace

void takeHandedOverPath(const std::string& text, const RequestSink& pushRequest, UserPrompt& prompt,
                        bool engineOnline) {
    logLine("FileRelation Info(OnCopyData): Get relation exe data(" + text + ")");
    // A path is taken as it came: spaces at its ends belong to the name.
    const std::optional<DownloadLink> link = DownloadLink::from(text);
    const LinkKind kind = link && link->text() == text ? link->kind() : LinkKind::Unrecognised;
    switch (kind) {
        case LinkKind::TorrentFile:
            queueHandedOver(*link, {}, pushRequest, prompt, engineOnline,
                            "torrent_waits_for_engine");
            return;
        case LinkKind::MetalinkFile:
            queueHandedOver(*link, {}, pushRequest, prompt, engineOnline,
                            "metalink_waits_for_engine");
            return;
        default:
            prompt.notify(translate("get_cannot_recognise_task"), kNotificationTimeoutMs);
            return;
    }
}

void takeHandedOverLink(const std::string& url, const DownloadOptions& options,
                        const RequestSink& pushRequest, UserPrompt& prompt, bool engineOnline) {
    logLine("FileRelation Info(OnCopyData): Get relation link(" + withoutPassword(url) + ")");
    const std::optional<DownloadLink> link = DownloadLink::from(url);
    if (!link) {
        prompt.showMessage(translate("cannot_recognise_download"), translate("error"),
                           MessageButtons::OkCancel);
        return;
    }
    queueHandedOver(*link, options, pushRequest, prompt, engineOnline, "link_waits_for_engine");
}

}  // namespace vexel
