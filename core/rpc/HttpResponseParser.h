// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexel {

// Reads one HTTP/1.x answer as its bytes arrive: the status, whether the
// connection may carry another request, and the body, delimited by
// Content-Length, chunked transfer coding or the end of the connection.
// Interim 1xx answers are skipped.
class HttpResponseParser {
public:
    enum class State { Incomplete, Complete, Malformed };

    // Larger heads or bodies are taken as malformed rather than kept in memory.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

    // The next bytes of the connection; anything after a complete answer is
    // ignored (the client never pipelines).
    State feed(std::string_view bytes);
    // The peer closed the connection: completes a body delimited by the close.
    State finish();

    State state() const { return m_state; }
    // Whether any byte of an answer came in.
    bool started() const { return m_started; }
    int status() const { return m_status; }
    const std::string& body() const { return m_body; }
    // False when the server said it closes, or the body ends with the connection.
    bool keepAlive() const { return m_keepAlive; }

private:
    enum class Stage { Head, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };

    // Each step consumes what it can of m_input; false when it needs more bytes.
    bool step();
    bool readHead();
    // Body bytes counted by Content-Length or a chunk size, then on to `next`.
    bool readCounted(Stage next);
    bool readChunkSize();
    bool readChunkEnd();
    bool readTrailer();
    // Where the line at the front of the input ends, npos while it has not
    // (and the answer fails once the line is too long to be real).
    std::size_t lineEnd();
    // Takes the status line and headers; false when they are malformed.
    bool parseHead(std::string_view head);
    void fail();

    State m_state = State::Incomplete;
    Stage m_stage = Stage::Head;
    std::string m_input;
    std::string m_body;
    std::size_t m_remaining = 0;
    int m_status = 0;
    bool m_started = false;
    bool m_keepAlive = true;
};

}  // namespace vexel
