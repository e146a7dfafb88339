// SPDX-License-Identifier: MIT
#include "core/handover/HandOverClient.h"
#include <cerrno>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/handover/HandOverRecord.h"

namespace vexel {

namespace {

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A signal came before any byte was taken, so the same rest is sent again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // The send limit set in connectToReceiver() ends up here as well: a send that times out
        // returns -1, and the record counts as not sent. MSG_NOSIGNAL turns a closed peer into
        // such an error instead of a SIGPIPE that would end the process.
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// The receiver's one-byte answer, a refusal when it closed without one;
// nothing when none came in time.
std::optional<char> readReply(int fd, std::chrono::milliseconds limit) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(limit.count())) <= 0) {
        return std::nullopt;
    }
    char reply = kHandOverRefused;
    return ::read(fd, &reply, 1) == 1 ? reply : kHandOverRefused;
}

}  // namespace

HandOverClient::HandOverClient(std::string socketPath) : m_socketPath(std::move(socketPath)) {}

int HandOverClient::connectToReceiver() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since it would leave no room for the closing
    // zero. copy() below writes none; it comes from the zeroed address.
    if (m_socketPath.empty() || m_socketPath.size() >= sizeof address.sun_path) {
        return -1;
    }
    m_socketPath.copy(address.sun_path, m_socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A main program that is stopped never reads: a record longer than the
    // socket holds would wait for it for ever.
    const timeval sendLimit{kReplyTimeLimit.count() / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

HandOverClient::Result HandOverClient::send(const std::string& path) const {
    // The receiver would refuse it; no need to start a main program for that.
    if (path.empty() || path.size() > kHandOverMaxPathBytes) {
        return Result::Refused;
    }
    // A path goes out in the untyped form, with no flag and no kind byte: "/tmp/a.torrent" is
    // announced as 14.
    const auto length = encodeHandOverLength(static_cast<std::uint32_t>(path.size()));
    return sendRecord(std::string(length.data(), length.size()) + path);
}

HandOverClient::Result HandOverClient::sendLink(const std::string& url) const {
    if (!hasLinkScheme(url) || url.size() > kHandOverMaxLinkBytes) {
        return Result::Refused;
    }
    return sendTyped(HandOverKind::Link, url);
}

HandOverClient::Result HandOverClient::sendDownload(const std::string& object) const {
    if (object.empty() || object.size() > kHandOverMaxDownloadBytes) {
        return Result::Refused;
    }
    return sendTyped(HandOverKind::Download, object);
}

HandOverClient::Result HandOverClient::showWindow() const {
    // With no text the announced length is 1, the kind byte alone.
    return sendTyped(HandOverKind::ShowWindow, {});
}

HandOverClient::Result HandOverClient::sendTyped(HandOverKind kind, const std::string& text) const {
    // The length counts the kind byte, so a link of 20 bytes is announced as 21, with the flag set
    // beside it to tell the receiver that a kind byte follows.
    const auto length =
        encodeHandOverLength(kHandOverKindFlag | static_cast<std::uint32_t>(text.size() + 1));
    return sendRecord(std::string(length.data(), length.size()) + static_cast<char>(kind) + text);
}

HandOverClient::Result HandOverClient::sendRecord(const std::string& record) const {
    const int fd = connectToReceiver();
    if (fd < 0) {
        return Result::NoReceiver;
    }
    // Cut short, the record is refused by the receiver as short.
    const bool sent = sendAll(fd, record) && ::shutdown(fd, SHUT_WR) == 0;
    // The receiver takes a record as complete only at the end of the stream, so the answer is
    // awaited after the sending side is shut down. Without that, both sides would wait until the
    // receiver's deadline.
    const std::optional<char> reply =
        sent ? readReply(fd, kReplyTimeLimit) : std::optional(kHandOverRefused);
    ::close(fd);
    // Kept apart from a refusal because the record was sent whole and may still be taken; sending
    // it again could hand it over twice.
    if (!reply) {
        return Result::NoAnswer;
    }
    return *reply == kHandOverAccepted ? Result::Accepted : Result::Refused;
}

}  // namespace vexel
