// SPDX-License-Identifier: MIT
// The hand-over record, sent over the real socket to a running receiver: every
// input is answered or dropped at the time limit, and an accepted path is
// exactly the announced bytes (after the kind byte of a typed record), no
// longer than the longest path.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/handover/HandOverReceiver.h"
#include "core/handover/HandOverRecord.h"
#include "platform/UserPrompt.h"

namespace {

class SilentPrompt : public vexel::UserPrompt {
public:
    vexel::MessageAnswer messageBox(const std::string&, const std::string&,
                                    vexel::MessageStyle) override {
        return vexel::MessageAnswer::Ok;
    }
    void showMessage(const std::string&, const std::string&, vexel::MessageStyle) override {}
    void notify(const std::string&, int) override {}
};

std::mutex pathsLock;
std::string lastPath;

vexel::HandOverReceiver& receiver() {
    static vexel::HandOverReceiver instance(
        "/tmp/vexel-fuzz-" + std::to_string(::getpid()) + ".sock",
        // Thread: the receiver's thread.
        [](const vexel::HandOverReceiver::Record& record) {
            std::lock_guard lock(pathsLock);
            lastPath = record.text;
        },
        std::chrono::milliseconds(100));
    static const bool started = instance.start();
    if (!started) {
        std::abort();
    }
    return instance;
}

int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::abort();
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string socketPath = receiver().socketPath();
    {
        std::lock_guard lock(pathsLock);
        lastPath.clear();
    }
    const int fd = connectTo(socketPath);
    // The peer may close early; a failed send is one of the cases.
    (void)::send(fd, data, size, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    pollfd waiting{fd, POLLIN, 0};
    char answer = vexel::kHandOverRefused;
    const bool answered = ::poll(&waiting, 1, 2000) == 1 && ::recv(fd, &answer, 1, 0) == 1;
    ::close(fd);
    if (answered && answer == vexel::kHandOverAccepted) {
        std::string path;
        {
            std::lock_guard lock(pathsLock);
            path = lastPath;
        }
        const auto word =
            size >= 4 ? vexel::decodeHandOverLength(reinterpret_cast<const char*>(data)) : 0;
        // A typed record carries a kind byte before its text.
        const std::size_t kindBytes = (word & vexel::kHandOverKindFlag) != 0 ? 1 : 0;
        const std::size_t length = word & ~vexel::kHandOverKindFlag;
        if (size != 4 + length || length < kindBytes ||
            length - kindBytes > vexel::kHandOverMaxPathBytes ||
            path != std::string(reinterpret_cast<const char*>(data) + 4 + kindBytes,
                                length - kindBytes)) {
            std::abort();
        }
        SilentPrompt prompt;
        vexel::takeHandedOverPath(
            path, [](const vexel::DownloadRequest&) {}, prompt, true);
    }
    return 0;
}
