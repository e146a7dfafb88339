// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexel {

// The browsers' native-messaging frames on a pair of file descriptors: a 4-byte
// length in the machine's byte order, then that many bytes of UTF-8 JSON.
// Reads and writes block; short reads and EINTR are taken care of.
class NativeMessageStream {
public:
    enum class ReadStatus {
        Message,
        // The stream ended between two frames.
        End,
        // The length is over the limit; the body was left unread, so the
        // stream cannot be followed any further.
        TooLong,
        // The stream ended inside a frame, or the read failed.
        Broken,
    };

    NativeMessageStream(int inFd, int outFd, std::size_t maxMessageBytes);

    ReadStatus read(std::string& message);
    bool write(std::string_view message);

private:
    int m_inFd;
    int m_outFd;
    std::size_t m_maxMessageBytes;
};

}  // namespace vexel
