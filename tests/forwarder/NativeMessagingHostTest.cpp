// SPDX-License-Identifier: MIT
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "forwarder/NativeMessageStream.h"
#include "forwarder/NativeMessagingHost.h"
#include "tests/support/NativeMessageFrames.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using Host = NativeMessagingHost;

using test::frame;
using test::framesIn;

// Tests the browser host at two levels: single messages through answer(), and framed bytes through
// NativeMessageStream and run(). The message tests pass a hand-over callback, often a Recorder,
// and compare the JSON answer with the requests that reached it. The stream tests put real pipes
// in place of standard input and output, so partial reads, early ends and blocking behave as they
// do with a browser. Where a frame must arrive in pieces or may not fit in a pipe at once, a
// second thread writes it.
class Pipe {
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure is
    // recorded here and the test goes on.
    Pipe() { EXPECT_EQ(::pipe(m_fds), 0); }
    ~Pipe() {
        // Harmless if the test has already closed this end, because closeWrite() does nothing the
        // second time.
        closeWrite();
        ::close(m_fds[0]);
    }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeWrite() {
        if (m_fds[1] >= 0) {
            ::close(m_fds[1]);
            // Marks the end as closed. Without it the destructor would close the same number
            // again, which by then may belong to another descriptor.
            m_fds[1] = -1;
        }
    }
    std::string readAll() {
        // read() reports the end only when no writer is left. With our own write end still open
        // the loop below would block forever once the pipe is empty.
        closeWrite();
        std::string all;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_fds[0], buffer, sizeof buffer)) > 0) {
            all.append(buffer, static_cast<std::size_t>(got));
        }
        return all;
    }

private:
    // In the order pipe() fills them: the read end first, then the write end.
    int m_fds[2] = {-1, -1};
};

// Every request the host handed over; accepts them all.
struct Recorder {
    std::vector<LinkRequest> requests;
    // The callback holds a pointer to this Recorder, so the Recorder must outlive the host; the
    // tests declare it first.
    Host::HandOver handOver() {
        return [this](const LinkRequest& request) {
            requests.push_back(request);
            return Host::HandOverResult{true, {}};
        };
    }
};

TEST(NativeMessagingHostTest, OnlyWellFormedLinksAreHandedOver) {
    struct Case {
        const char* name;
        std::string message;
        bool ok;
    };
    // The order of the accepted rows matters: the checks after the loop index the requests in that
    // order, and the last row must come after the http row it repeats.
    const std::vector<Case> cases{
        {"not JSON", "{\"type\":\"add\",", false},
        {"invalid UTF-8", "{\"type\":\"add\",\"url\":\"http://a/\xff\"}", false},
        {"array", R"([{"type":"add","url":"http://a/"}])", false},
        {"string", R"("http://a/")", false},
        {"no type", R"({"url":"http://a/x"})", false},
        {"a command", R"({"type":"run","url":"http://a/x"})", false},
        {"unknown field", R"({"type":"add","url":"http://a/x","dir":"/root"})", false},
        {"url a number", R"({"type":"add","url":7})", false},
        {"referer null", R"({"type":"add","url":"http://a/x","referer":null})", false},
        {"cookie an object", R"({"type":"add","url":"http://a/x","cookie":{}})", false},
        {"no url", R"({"type":"add"})", false},
        {"javascript:", R"x({"type":"add","url":"javascript:alert(1)"})x", false},
        {"file:", R"({"type":"add","url":"file:///etc/passwd"})", false},
        {"data:", R"({"type":"add","url":"data:text/plain,x"})", false},
        {"local path", R"({"type":"add","url":"/etc/passwd"})", false},
        {"no host", R"({"type":"add","url":"http:///etc/passwd"})", false},
        {"newline in url", R"({"type":"add","url":"http://a/x\nheader: y"})", false},
        {"CR LF in referer", R"({"type":"add","url":"http://a/x","referer":"http://a/\r\nX: y"})",
         false},
        {"LF in cookie", R"({"type":"add","url":"http://a/x","cookie":"a=b\nX: y"})", false},
        {"CR in user agent", R"({"type":"add","url":"http://a/x","userAgent":"UA\rX"})", false},
        {"path as file name", R"({"type":"add","url":"http://a/x","fileName":"../../.bashrc"})",
         false},
        {"dot dot file name", R"({"type":"add","url":"http://a/x","fileName":".."})", false},
        {"empty file name", R"({"type":"add","url":"http://a/x","fileName":""})", false},
        {"cookies no list", R"({"type":"add","url":"http://a/x","cookies":"s=1"})", false},
        {"cookie without domain",
         R"({"type":"add","url":"http://a/x","cookies":[{"name":"s","value":"1"}]})", false},
        {"cookie name with ;",
         R"({"type":"add","url":"http://a/x","cookies":[{"name":"s;t","value":"1","domain":"a"}]})",
         false},
        {"cookie value with LF",
         R"({"type":"add","url":"http://a/x","cookies":[{"name":"s","value":"1\nX: y","domain":"a"}]})",
         false},
        {"cookie secure a string",
         R"({"type":"add","url":"http://a/x","cookies":[{"name":"s","value":"1","domain":"a","secure":"no"}]})",
         false},
        {"http with all fields",
         R"({"type":"add","url":"http://example.org/a.iso","referer":"http://example.org/",)"
         R"("cookie":"s=1; t=2","userAgent":"Mozilla/5.0","fileName":"a b.iso"})",
         true},
        {"upper-case scheme", R"({"type":"add","url":"HTTPS://example.org/b"})", true},
        {"ftp", R"({"type":"add","url":"ftp://example.org/c"})", true},
        {"magnet",
         R"({"type":"add","url":"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"})",
         true},
        {"repeat of the http one",
         R"({"type":"add","url":"http://example.org/a.iso","referer":"http://example.org/",)"
         R"("cookie":"s=1; t=2","userAgent":"Mozilla/5.0","fileName":"a b.iso"})",
         true},
    };
    Recorder recorder;
    // One host answers the whole table, so it still remembers the http row when the repeat
    // arrives.
    Host host(recorder.handOver());
    for (const Case& each : cases) {
        const std::string answer = host.answer(each.message);
        if (each.ok) {
            EXPECT_EQ(answer, R"({"ok":true})") << each.name;
        } else {
            // Only the shape of a refusal is checked, so the wording of the reasons can change
            // freely.
            EXPECT_NE(answer.find(R"("ok":false,"error":")"), std::string::npos)
                << each.name << ": " << answer;
        }
    }
    // Five rows are accepted but the repeat is answered without a second hand-over, which leaves
    // four. The check must stop the test, since the lines below index the list.
    ASSERT_EQ(recorder.requests.size(), 4u);
    const LinkRequest& first = recorder.requests[0];
    EXPECT_EQ(first.url, "http://example.org/a.iso");
    EXPECT_EQ(first.referer, "http://example.org/");
    // A bare header belongs to the link's host alone.
    EXPECT_TRUE(first.cookie.empty());
    // The header text is not lost: it comes back as a cookie entry tied to the host of the link.
    EXPECT_EQ(first.cookies,
              std::vector<BrowserCookie>{BrowserCookie::forHost("s=1; t=2", first.url)});
    EXPECT_EQ(first.userAgent, "Mozilla/5.0");
    EXPECT_EQ(first.fileName, "a b.iso");
    EXPECT_EQ(recorder.requests[1].url, "HTTPS://example.org/b");
    EXPECT_EQ(recorder.requests[2].url, "ftp://example.org/c");
    // rfind with position 0 looks at the start only, so this means "begins with".
    EXPECT_EQ(recorder.requests[3].url.rfind("magnet:?", 0), 0u);
}

TEST(NativeMessagingHostTest, RepeatWithinFiveSecondsIsAddedOnce) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    Recorder recorder;
    // The host reads the time through this callback, so moving the variable forward stands in for
    // waiting.
    Host host(recorder.handOver(), {}, [&now] { return now; });
    const std::string link = R"({"type":"add","url":"https://example.org/f"})";
    const std::string other =
        R"({"type":"add","url":"https://example.org/f","referer":"https://r/"})";

    EXPECT_EQ(host.answer(link), R"({"ok":true})");
    now += 4900ms;
    EXPECT_EQ(host.answer(link), R"({"ok":true})");
    // Another referer is another request.
    EXPECT_EQ(host.answer(other), R"({"ok":true})");
    // The first link and the one with a referer; the repeat after 4.9 seconds was answered with ok
    // but not handed over.
    EXPECT_EQ(recorder.requests.size(), 2u);
    // Now exactly 5 seconds after the first request, and the link counts as new. This also shows
    // that the repeat at 4.9 seconds did not start the time again.
    now += 100ms;
    EXPECT_EQ(host.answer(link), R"({"ok":true})");
    EXPECT_EQ(recorder.requests.size(), 3u);
}

TEST(NativeMessagingHostTest, RefusedHandOverIsAnsweredAndCanBeRetried) {
    int calls = 0;
    Host host([&calls](const LinkRequest&) {
        ++calls;
        return Host::HandOverResult{false, "busy"};
    });
    const std::string link = R"({"type":"add","url":"http://example.org/g"})";
    EXPECT_EQ(host.answer(link), R"({"ok":false,"error":"busy"})");
    EXPECT_EQ(host.answer(link), R"({"ok":false,"error":"busy"})");
    // Both tries reach the callback: a refused request is not remembered as a repeat, or the user
    // could not try again.
    EXPECT_EQ(calls, 2);
}

// Browsers start a new host for each one-off message.
TEST(NativeMessagingHostTest, RepeatIsCaughtAcrossHostRuns) {
    test::Sandbox sandbox;
    const std::string recent = sandbox.path("recent");
    const std::string link = R"({"type":"add","url":"http://example.org/h"})";
    Recorder recorder;
    // Each host is a temporary that is gone at the end of its line, so the file is all that the
    // second one can know the link from.
    EXPECT_EQ(Host(recorder.handOver(), recent).answer(link), R"({"ok":true})");
    EXPECT_EQ(Host(recorder.handOver(), recent).answer(link), R"({"ok":true})");
    EXPECT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(test::readFile(recent).find("example.org"), std::string::npos)
        << "the file keeps hashes, not the requests";
}

TEST(NativeMessagingHostTest, CallerMustBeOurExtension) {
    // The identity may follow other arguments, as in the second and third rows, but must match in
    // full: the fourth row lacks just the final slash and is refused.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"}, true},
        {{"/usr/lib/mozilla/native-messaging-hosts/io.github.vexel.vexel.json",
          "vexel@vexel.github.io"},
         true},
        {{"--native-messaging", "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"}, true},
        {{"chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef"}, false},
        {{"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, false},
        {{"/path/manifest.json", "other@example.org"}, false},
        {{}, false},
    };
    for (const auto& [arguments, allowed] : cases) {
        // back() on an empty list is undefined, hence the separate text for the row without
        // arguments.
        EXPECT_EQ(Host::callerAllowed(arguments), allowed)
            << (arguments.empty() ? "(none)" : arguments.back());
    }
}

TEST(NativeMessageStreamTest, FrameArrivingByteByByteIsReadWhole) {
    Pipe pipe;
    const std::string message = R"({"type":"add","url":"http://a/"})";
    // One byte per write splits the length as well as the body, so the stream has to collect both
    // over many reads.
    std::thread writer([&] {
        for (const char byte : frame(message) + frame("{}")) {
            EXPECT_EQ(::write(pipe.writeEnd(), &byte, 1), 1);
            std::this_thread::sleep_for(1ms);
        }
        // Closing after a whole frame is what makes the last read report End and not Broken.
        pipe.closeWrite();
    });
    // This test only reads, so no descriptor is given for answers.
    NativeMessageStream stream(pipe.readEnd(), -1, Host::kMaxMessageBytes);
    std::string got;
    EXPECT_EQ(stream.read(got), NativeMessageStream::ReadStatus::Message);
    EXPECT_EQ(got, message);
    EXPECT_EQ(stream.read(got), NativeMessageStream::ReadStatus::Message);
    EXPECT_EQ(got, "{}");
    EXPECT_EQ(stream.read(got), NativeMessageStream::ReadStatus::End);
    // The thread uses the pipe and must be finished before the pipe goes; destroying a thread that
    // was not joined would also end the program.
    writer.join();
}

TEST(NativeMessageStreamTest, EndInsideAFrameIsBroken) {
    const std::string whole = frame("{\"a\":1}");
    // The frame is 4 length bytes and 7 of body. The cuts fall inside the length, right after it
    // with no body, and after 10 of the 11 bytes.
    for (const std::size_t cut : {std::size_t{2}, std::size_t{4}, whole.size() - 1}) {
        Pipe pipe;
        ASSERT_EQ(::write(pipe.writeEnd(), whole.data(), cut), static_cast<ssize_t>(cut));
        pipe.closeWrite();
        NativeMessageStream stream(pipe.readEnd(), -1, Host::kMaxMessageBytes);
        std::string got;
        EXPECT_EQ(stream.read(got), NativeMessageStream::ReadStatus::Broken) << cut;
    }
}

TEST(NativeMessagingHostTest, OversizedFrameIsRefusedUnreadAndEndsTheRun) {
    Pipe input;
    Pipe output;
    const std::string good = R"({"type":"add","url":"http://example.org/i"})";
    // A length just over 1 MiB with no body behind it: reading it would block.
    const std::string head =
        frame(good) + frame("").replace(0, 4, "\x01\x00\x10\x00", 4) + frame(good);
    // All of it is small enough to lie in the pipe before the host starts, so no writer thread is
    // needed. The length in the middle is 0x00100001, low byte first; its literal holds zero
    // bytes, which is why its size is passed along.
    ASSERT_EQ(::write(input.writeEnd(), head.data(), head.size()),
              static_cast<ssize_t>(head.size()));
    Recorder recorder;
    Host host(recorder.handOver());
    // The write end stays open: the host must stop on its own.
    EXPECT_EQ(host.run(input.readEnd(), output.writeEnd()), 1);
    const auto answers = framesIn(output.readAll());
    // Three frames went in but two answers come out: after the oversized one the host cannot find
    // the next frame, so the good one behind it must stay unanswered.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], R"({"ok":true})");
    EXPECT_EQ(answers[1], R"({"ok":false,"error":"message too long"})");
    EXPECT_EQ(recorder.requests.size(), 1u);
}

TEST(NativeMessagingHostTest, LargestAllowedFrameIsAnswered) {
    Pipe input;
    Pipe output;
    std::string big = R"({"type":"add","url":"http://example.org/j","cookie":")";
    // The 2 is for the closing quote and brace, which brings the message to exactly the limit.
    big += std::string(Host::kMaxMessageBytes - big.size() - 2, 'c') + "\"}";
    ASSERT_EQ(big.size(), Host::kMaxMessageBytes);
    // A frame this large can exceed what a pipe holds. Written from the main thread, it could
    // block before run() had begun to read.
    std::thread writer([&] {
        const std::string bytes = frame(big);
        EXPECT_EQ(::write(input.writeEnd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        // Lets run() see the end of input after the answer and return 0; otherwise it would wait
        // for another frame.
        input.closeWrite();
    });
    Recorder recorder;
    EXPECT_EQ(Host(recorder.handOver()).run(input.readEnd(), output.writeEnd()), 0);
    writer.join();
    EXPECT_EQ(framesIn(output.readAll()), std::vector<std::string>{R"({"ok":true})"});
}

}  // namespace
}  // namespace vexel
