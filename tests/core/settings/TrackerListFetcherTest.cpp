// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/linux/CurlLibrary.h"
#include "core/settings/TrackerListFetcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestHttpsServer.h"

namespace vexel {
namespace {

using Outcome = TrackerFetchResult::Outcome;

// Fetches tracker lists from a local HTTPS server and checks the outcome together with the text. A
// test starts the server, sets its answer, builds the URL from its host and fetches with the
// server's own authority file, without which the certificate is refused. Further tests cover a
// refused connection and libcurl itself, which is loaded at the first fetch and whose absence is
// reported as a network error.
TEST(TrackerListFetcher, UrlFromHost) {
    EXPECT_EQ(TrackerListFetcher::listUrl("trackerslist.com"),
              "https://trackerslist.com/all_aria2.txt");
}

TEST(TrackerListFetcher, AnswersOfALocalHttpsServer) {
    test::Sandbox sandbox;
    test::TestHttpsServer server(sandbox.root());
    ASSERT_TRUE(server.running());
    const TrackerListFetcher fetcher(server.caFile());
    const std::string url = TrackerListFetcher::listUrl(server.host());
    struct Case {
        int status;
        std::string body;
        Outcome outcome;
        std::string text;
    };
    // Carriage returns are removed and line feeds stay. A body of "\r\r" has nothing left after
    // that, so it counts as empty. The status is decisive before the body: a 500 that carries a
    // valid tracker still gives HttpError and no text.
    const Case cases[] = {
        {200, "udp://a.example:80/announce,http://b.example:80/announce\r\n", Outcome::Success,
         "udp://a.example:80/announce,http://b.example:80/announce\n"},
        {200, "udp://a.example:80/announce\r\nhttp://b.example:80/announce", Outcome::Success,
         "udp://a.example:80/announce\nhttp://b.example:80/announce"},
        {200, "", Outcome::EmptyBody, ""},
        {200, "\r\r", Outcome::EmptyBody, ""},
        {404, "<html>Not Found</html>", Outcome::HttpError, ""},
        {500, "udp://a.example:80/announce", Outcome::HttpError, ""},
    };
    for (const auto& item : cases) {
        server.answer(item.status, item.body);
        const TrackerFetchResult result = fetcher.fetch(url);
        EXPECT_EQ(result.outcome, item.outcome) << item.status << " " << item.body;
        EXPECT_EQ(result.text, item.text) << item.body;
    }
}

TEST(TrackerListFetcher, UntrustedCertificateAndRefusedConnectionAreNetworkErrors) {
    test::Sandbox sandbox;
    test::TestHttpsServer server(sandbox.root());
    ASSERT_TRUE(server.running());
    // A good answer is set, so the certificate is what makes the first fetch fail.
    server.answer(200, "udp://a.example:80/announce");
    // The system's authorities do not know the test authority.
    EXPECT_EQ(TrackerListFetcher().fetch(TrackerListFetcher::listUrl(server.host())).outcome,
              Outcome::NetworkError);
    // Nothing is expected to listen on a free port, so the connection is refused before any
    // certificate matters.
    const std::string refused =
        TrackerListFetcher::listUrl("127.0.0.1:" + std::to_string(test::freeTcpPort()));
    EXPECT_EQ(TrackerListFetcher(server.caFile()).fetch(refused).outcome, Outcome::NetworkError);
}

// Linux lists each mapped library file in this process's maps. The search text has no version, so
// a name such as libcurl.so.4 matches too.
bool libcurlMapped() {
    return test::readFile("/proc/self/maps").find("/libcurl.so") != std::string::npos;
}

// Each test runs in a process of its own, so nothing fetched before this one.
TEST(TrackerListFetcher, LibcurlIsLoadedOnlyWhenAListIsFetched) {
    test::Sandbox sandbox;
    test::TestHttpsServer server(sandbox.root());
    ASSERT_TRUE(server.running());
    server.answer(200, "udp://a.example:80/announce");
    const TrackerListFetcher fetcher(server.caFile());
    // Stands between construction and the first fetch, to show that building a fetcher does not
    // load the library.
    EXPECT_FALSE(libcurlMapped());

    EXPECT_EQ(fetcher.fetch(TrackerListFetcher::listUrl(server.host())).outcome, Outcome::Success);
    EXPECT_TRUE(libcurlMapped());
}

TEST(TrackerListFetcher, MissingLibcurlIsANetworkError) {
    test::LogCapture log;
    // The fetcher below gets a pointer to this object, so it has to live until the fetch is done.
    const CurlLibrary missing("libcurl-vexel-missing.so.4");
    EXPECT_FALSE(missing.loaded());
    const TrackerFetchResult result =
        TrackerListFetcher({}, &missing).fetch(TrackerListFetcher::listUrl("127.0.0.1:9"));
    EXPECT_EQ(result.outcome, Outcome::NetworkError);
    // A refused connection would give the same outcome, so the log line is what proves that
    // loading failed.
    EXPECT_NE(log.text().find("Net error(trackerList): libcurl cannot be loaded: "
                              "libcurl-vexel-missing.so.4"),
              std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace vexel
