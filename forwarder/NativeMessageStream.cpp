// SPDX-License-Identifier: MIT
#include "forwarder/NativeMessageStream.h"
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace vexel {

namespace {

// How many bytes were read before the end of the stream, or -1 on an error.
ssize_t readFully(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        // End of stream is no error here: the short count lets the caller tell a stream that ended
        // between frames (0 bytes) from one cut inside a header (1 to 3 bytes).
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// One write may take only part of the data, as on a pipe that is nearly full, so the loop moves on
// by what was taken until nothing is left.
bool writeFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

NativeMessageStream::NativeMessageStream(int inFd, int outFd, std::size_t maxMessageBytes)
    : m_inFd(inFd), m_outFd(outFd), m_maxMessageBytes(maxMessageBytes) {}

NativeMessageStream::ReadStatus NativeMessageStream::read(std::string& message) {
    char header[sizeof(std::uint32_t)];
    const ssize_t got = readFully(m_inFd, header, sizeof header);
    if (got == 0) {
        return ReadStatus::End;
    }
    if (got != static_cast<ssize_t>(sizeof header)) {
        return ReadStatus::Broken;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);
    // Checked before the resize, so a wild length cannot make us allocate up to 4 GiB. A length
    // equal to the limit still passes, and 0 yields an empty message.
    if (length > m_maxMessageBytes) {
        return ReadStatus::TooLong;
    }
    message.resize(length);
    if (readFully(m_inFd, message.data(), length) != static_cast<ssize_t>(length)) {
        return ReadStatus::Broken;
    }
    return ReadStatus::Message;
}

// A message over the limit is refused before any byte goes out, so the stream stays in step. After
// a failed write, part of a frame may already be out.
bool NativeMessageStream::write(std::string_view message) {
    if (message.size() > m_maxMessageBytes) {
        return false;
    }
    const auto length = static_cast<std::uint32_t>(message.size());
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    return writeFully(m_outFd, header, sizeof header) &&
           writeFully(m_outFd, message.data(), message.size());
}

}  // namespace vexel
