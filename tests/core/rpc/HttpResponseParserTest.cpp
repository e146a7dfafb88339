// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include "core/rpc/HttpResponseParser.h"

namespace vexel {
namespace {

using State = HttpResponseParser::State;

// Checks the HTTP response parser against a table of raw answers, each with the state, status,
// body and keep-alive flag it must lead to. A case runs twice on a fresh parser, once fed whole
// and once byte by byte, and finish() follows where the peer is said to close. The same
// expectations hold for both runs, so a result that depends on how the reads were split fails one
// of them. A separate test covers the limit on the size of the head.
struct Case {
    const char* name;
    std::string bytes;
    // Whether the peer closes after the bytes.
    bool closed;
    // An open connection and a closed one can differ for the same bytes: 15 bytes of a promised 20
    // are Incomplete while more may come, and Malformed once the peer has closed.
    State state;
    // Stays 0 until the head is complete, and also when the status line is not valid. A fault
    // further on, such as a broken header line or a bad length, still leaves the 200 that was
    // read.
    int status;
    // The part decoded so far, also for answers that end up Incomplete or Malformed: a chunk of 5
    // cut off after two bytes gives "ab".
    std::string body;
    // True while an answer is still incomplete, and false for the malformed ones. A body that ends
    // with the connection also gives false, although HTTP/1.1 keeps connections open by default.
    bool keepAlive;
};

// Each answer is fed whole and then byte by byte: where the reads split it
// must not matter.
TEST(HttpResponseParser, Table) {
    // These are 15 bytes, the length the table announces. The chunked case splits them after the
    // colon into 10 and 5, written as the hexadecimal sizes a and 5.
    const std::string json = R"({"result":"OK"})";
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + json, false, State::Complete,
         200, json, true},
        {"length, names in any case", "HTTP/1.1 400 Bad\r\ncOnTeNt-LeNgTh:  15 \r\n\r\n" + json,
         false, State::Complete, 400, json, true},
        {"no body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Complete, 200, "",
         true},
        {"bytes after the answer are not body",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabHTTP/1.1", false, State::Complete, 200,
         "ab", true},
        {"connection close", "HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 2\r\n\r\nab",
         false, State::Complete, 200, "ab", false},
        {"HTTP/1.0 closes by default", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nab", false,
         State::Complete, 200, "ab", false},
        {"HTTP/1.0 keep-alive",
         "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nab", false,
         State::Complete, 200, "ab", true},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "a;name=value\r\n{\"result\":\r\n5\r\n\"OK\"}\r\n0\r\nX-Sum: 1\r\n\r\n",
         false, State::Complete, 200, json, true},
        {"chunked wins over length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nab\r\n0\r\n\r\n",
         false, State::Complete, 200, "ab", true},
        {"until close", "HTTP/1.1 200 OK\r\n\r\n" + json, true, State::Complete, 200, json, false},
        {"interim answers skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab",
         false, State::Complete, 200, "ab", true},
        {"head not complete", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", false, State::Incomplete,
         0, "", true},
        {"body not complete", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n" + json, false,
         State::Incomplete, 200, json, true},
        {"closed during the body", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n" + json, true,
         State::Malformed, 200, json, false},
        {"closed during the head", "HTTP/1.1 200 OK\r\n", true, State::Malformed, 0, "", false},
        {"closed during a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         true, State::Malformed, 200, "ab", false},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Malformed, 0, "", false},
        {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, State::Malformed, 0, "", false},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Malformed,
         200, "", false},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         false, State::Malformed, 200, "", false},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false,
         State::Malformed, 200, "", false},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         State::Malformed, 200, "", false},
        {"chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd", false, State::Malformed,
         200, "ab", false},
        {"header line without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false,
         State::Malformed, 200, "", false},
    };
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ", whole"));
            HttpResponseParser parser;
            if (byteByByte) {
                // Feeding goes on after the parser has reached its final state, so later bytes
                // must not change the result. In the case with bytes after the answer, the body
                // has to stay "ab".
                for (const char byte : c.bytes) {
                    // The view points at the loop variable and holds just for this call, so the
                    // parser has to keep its own copy of what it needs later.
                    parser.feed(std::string_view(&byte, 1));
                }
            } else {
                parser.feed(c.bytes);
            }
            // For an answer with neither length nor chunks, the close is what completes the body,
            // so finish() must come after the last byte.
            if (c.closed) {
                parser.finish();
            }
            EXPECT_EQ(parser.state(), c.state);
            EXPECT_EQ(parser.status(), c.status);
            EXPECT_EQ(parser.body(), c.body);
            EXPECT_EQ(parser.keepAlive(), c.keepAlive);
            // Holds for input that is not HTTP too: having received bytes is enough.
            EXPECT_TRUE(parser.started());
        }
    }
}

TEST(HttpResponseParser, OversizedHeadIsMalformedWithoutWaitingForItsEnd) {
    HttpResponseParser parser;
    EXPECT_FALSE(parser.started());
    EXPECT_EQ(parser.feed("HTTP/1.1 200 OK\r\nX: "), State::Incomplete);
    // The first part already holds 20 bytes, so this one takes the head past the limit while no
    // blank line has come. A parser that checked the size just at the end of the head would stay
    // Incomplete here.
    EXPECT_EQ(parser.feed(std::string(HttpResponseParser::kMaxHeadBytes, 'x')), State::Malformed);
}

}  // namespace
}  // namespace vexel
