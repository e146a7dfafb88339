// SPDX-License-Identifier: MIT
#include "core/rpc/HttpResponseParser.h"
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace vexel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A chunk-size line or a trailer line longer than this is not a real one.
constexpr std::size_t kMaxLineBytes = 1024;

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Whether a comma-separated header value lists `token` (already lower case).
bool listsToken(std::string_view value, std::string_view token) {
    // For "keep-alive, close" the passes compare "keep-alive" and then "close". Whole items are
    // compared, so "closed" does not match "close".
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (trimmed(value.substr(0, comma)) == token) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
    return false;
}

// The whole text must be digits of the given base: "12a" in base 10 stops short of the end, and a
// sign, an empty text or a value too large for size_t gives nullopt as well.
std::optional<std::size_t> number(std::string_view text, int base) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// m_input keeps what no step could use yet, so an answer may be cut at any byte between calls.
// step() is repeated until it needs more bytes or the state is settled.
HttpResponseParser::State HttpResponseParser::feed(std::string_view bytes) {
    if (m_state != State::Incomplete || bytes.empty()) {
        return m_state;
    }
    m_started = true;
    m_input.append(bytes);
    while (m_state == State::Incomplete && step()) {
    }
    return m_state;
}

// Any stage other than UntilClose still expects bytes, so the end of the connection there means a
// cut-off answer. The status and the part of the body read so far stay available.
HttpResponseParser::State HttpResponseParser::finish() {
    if (m_state == State::Incomplete) {
        if (m_stage == Stage::UntilClose) {
            m_state = State::Complete;
        } else {
            fail();
        }
    }
    return m_state;
}

bool HttpResponseParser::step() {
    switch (m_stage) {
        case Stage::Head:
            return readHead();
        case Stage::FixedBody:
            return readCounted(Stage::Done);
        case Stage::ChunkSize:
            return readChunkSize();
        case Stage::ChunkData:
            return readCounted(Stage::ChunkEnd);
        case Stage::ChunkEnd:
            return readChunkEnd();
        case Stage::Trailer:
            return readTrailer();
        case Stage::UntilClose:
            if (m_body.size() + m_input.size() > kMaxBodyBytes) {
                fail();
                return false;
            }
            m_body += m_input;
            m_input.clear();
            return false;
        case Stage::Done:
            // Reached by one more pass of feed()'s loop after the stage became Done, which is how
            // an answer without a body completes in the same call as its head.
            m_state = State::Complete;
            return false;
    }
    return false;
}

bool HttpResponseParser::readHead() {
    const auto end = m_input.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (m_input.size() > kMaxHeadBytes) {
            fail();
        }
        return false;
    }
    if (end > kMaxHeadBytes || !parseHead(std::string_view(m_input).substr(0, end))) {
        fail();
        return false;
    }
    // Only now may the head go, as parseHead() read it through a view into m_input. What stays is
    // the start of the body or, after an interim answer, of the next head.
    m_input.erase(0, end + 4);
    return true;
}

bool HttpResponseParser::parseHead(std::string_view head) {
    const auto lineEnd = head.find(kLineEnd);
    const std::string_view statusLine = head.substr(0, lineEnd);
    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ' ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        return false;
    }
    // In "HTTP/1.1 200 OK" position 7 is the minor version and positions 9 to 11 are the status.
    // Values below 100, such as "099", are rejected.
    const std::optional<std::size_t> status = number(statusLine.substr(9, 3), 10);
    if (!status || *status < 100) {
        return false;
    }
    m_status = static_cast<int>(*status);
    const bool http10 = statusLine[7] == '0';
    std::optional<std::size_t> contentLength;
    bool chunked = false;
    bool otherCoding = false;
    bool close = false;
    bool keepAliveAsked = false;

    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto next = rest.find(kLineEnd);
        const std::string_view line = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return false;
        }
        const std::string name = lowered(line.substr(0, colon));
        const std::string value = lowered(trimmed(line.substr(colon + 1)));
        if (name == "content-length") {
            // Repeated headers are accepted when they agree; 5 and then 6 would leave the end of
            // the body unclear, so the head is malformed.
            const std::optional<std::size_t> length = number(value, 10);
            if (!length || *length > kMaxBodyBytes ||
                (contentLength && *contentLength != *length)) {
                return false;
            }
            contentLength = length;
        } else if (name == "transfer-encoding") {
            // Only the last coding says how the body ends.
            const auto comma = value.rfind(',');
            // "gzip, chunked" counts as chunked, while "chunked, gzip" sets otherCoding, and the
            // body then runs to the close even if a Content-Length is present.
            chunked = trimmed(comma == std::string::npos
                                  ? std::string_view(value)
                                  : std::string_view(value).substr(comma + 1)) == "chunked";
            otherCoding = !chunked;
        } else if (name == "connection") {
            close = close || listsToken(value, "close");
            keepAliveAsked = keepAliveAsked || listsToken(value, "keep-alive");
        }
    }

    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 only when keep-alive is listed,
    // and "close" wins over both.
    m_keepAlive = !close && (!http10 || keepAliveAsked);
    m_body.clear();
    if (m_status < 200) {
        // An interim answer: the real one follows on the same connection.
        m_stage = Stage::Head;
    } else if (m_status == 204 || m_status == 304) {
        // These statuses have no body, whatever the length headers say; a wait for one could last
        // until the deadline.
        m_stage = Stage::Done;
    } else if (chunked) {
        m_stage = Stage::ChunkSize;
    } else if (contentLength && !otherCoding) {
        m_remaining = *contentLength;
        m_stage = m_remaining == 0 ? Stage::Done : Stage::FixedBody;
    } else {
        m_keepAlive = false;
        m_stage = Stage::UntilClose;
    }
    return true;
}

// With 10 bytes remaining and 4 in the input, 4 move to the body and 6 are still awaited. If 8
// then arrive, 6 are taken and the other 2 stay for the `next` stage.
bool HttpResponseParser::readCounted(Stage next) {
    const std::size_t taken = std::min(m_remaining, m_input.size());
    m_body.append(m_input, 0, taken);
    m_input.erase(0, taken);
    m_remaining -= taken;
    if (m_remaining > 0) {
        return false;
    }
    m_stage = next;
    return true;
}

std::size_t HttpResponseParser::lineEnd() {
    const auto end = m_input.find(kLineEnd);
    if (end == std::string::npos && m_input.size() > kMaxLineBytes) {
        fail();
    }
    return end;
}

bool HttpResponseParser::readChunkSize() {
    const auto end = lineEnd();
    if (end == std::string::npos) {
        return false;
    }
    // Chunk extensions after ';' carry nothing the client needs.
    std::string_view line = std::string_view(m_input).substr(0, end);
    line = trimmed(line.substr(0, line.find(';')));
    // Fifteen hex digits are 60 bits and fit a 64-bit size_t. For "1A;x=1" the extension is cut
    // off and the size is 26.
    const std::optional<std::size_t> size = line.size() <= 15 ? number(line, 16) : std::nullopt;
    // The limit applies to the sum of all chunks. The subtraction cannot wrap, as the body never
    // grows past kMaxBodyBytes.
    if (!size || *size > kMaxBodyBytes - m_body.size()) {
        fail();
        return false;
    }
    m_input.erase(0, end + 2);
    m_remaining = *size;
    m_stage = m_remaining == 0 ? Stage::Trailer : Stage::ChunkData;
    return true;
}

bool HttpResponseParser::readChunkEnd() {
    // A lone "\r" may be the first half of the line end, so nothing is judged before two bytes are
    // there.
    if (m_input.size() < 2) {
        return false;
    }
    if (m_input.compare(0, 2, kLineEnd) != 0) {
        fail();
        return false;
    }
    m_input.erase(0, 2);
    m_stage = Stage::ChunkSize;
    return true;
}

bool HttpResponseParser::readTrailer() {
    const auto end = lineEnd();
    if (end == std::string::npos) {
        return false;
    }
    m_input.erase(0, end + 2);
    // An empty line ends the trailer; the lines before it are dropped unread. After the size line
    // "0\r\n" a plain "\r\n" finishes the answer.
    if (end == 0) {
        m_stage = Stage::Done;
    }
    return true;
}

void HttpResponseParser::fail() {
    m_state = State::Malformed;
    m_keepAlive = false;
}

}  // namespace vexel
