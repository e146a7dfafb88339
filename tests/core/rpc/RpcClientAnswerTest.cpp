// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/rpc/JsonRpc.h"
#include "core/rpc/RpcClient.h"
#include "tests/core/rpc/FakeRpcServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using test::FakeRpcServer;
using test::LogCapture;
using test::Sandbox;

// The secret has 16 characters, and the fixed sizes further down (1,572,858 and 2,097,248 bytes)
// depend on that length.
constexpr const char* kSecret = "kelpmoonbrigadex";
constexpr const char* kOk = R"({"id":"xtvng","jsonrpc":"2.0","result":"OK"})";

// Joins the text by hand instead of through a JSON library, so member order and spacing are
// compared byte for byte. `params` must already be escaped JSON, without the outer brackets.
std::string body(const std::string& method, const std::string& params) {
    return R"({"jsonrpc": "2.0", "method": ")" + method + R"(", "params": [)" + params +
           R"(], "id": "xtvng"})";
}

TEST(RpcClientBodyTest, EachOperationSendsItsExactBody) {
    Sandbox sandbox;
    // Each file name tells how many bytes are left over after groups of three, which decides the
    // base64 padding: "ab" leaves two and ends in one "=", "abcd" leaves one and ends in "==",
    // "abc" leaves none and has no padding.
    test::writeFile(sandbox.path("two.torrent"), "ab");
    test::writeFile(sandbox.path("one.torrent"), "abcd");
    test::writeFile(sandbox.path("none.torrent"), "abc");
    FakeRpcServer server(kOk);
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));

    rpc.addUri("http://127.0.0.1/a \"b\" \\c\td\x01");
    rpc.addTorrent(sandbox.path("two.torrent"));
    rpc.addTorrent(sandbox.path("one.torrent"));
    rpc.addTorrent(sandbox.path("none.torrent"));
    rpc.getGlobalOption();
    rpc.changeGlobalOption("max-overall-download-limit", "100K");
    rpc.getGlobalStat();
    rpc.saveSession();
    rpc.shutdownEngine();

    const std::string token = R"("token:kelpmoonbrigadex")";
    // The entries stand in the order of the calls above, because comparing the vectors checks
    // order and count as well as text.
    const std::vector<std::string> expected = {
        body("aria2.addUri", token + R"(,["http://127.0.0.1/a \"b\" \\c\td\u0001"])"),
        body("aria2.addTorrent", token + R"(,"YWI=")"),
        body("aria2.addTorrent", token + R"(,"YWJjZA==")"),
        body("aria2.addTorrent", token + R"(,"YWJj")"),
        body("aria2.getGlobalOption", token),
        body("aria2.changeGlobalOption", token + R"(,{"max-overall-download-limit":"100K"})"),
        body("aria2.getGlobalStat", token),
        body("aria2.saveSession", token),
        body("aria2.shutdown", token),
    };
    EXPECT_EQ(server.bodies(), expected);
    for (const auto& line : server.requestLines()) {
        EXPECT_EQ(line, "POST /jsonrpc HTTP/1.1");
    }
}

TEST(RpcClientBodyTest, EmptySecretSendsBareTokenAndQuotesAreEscaped) {
    FakeRpcServer server(kOk);
    {
        RpcClient rpc;
        // An empty secret is accepted by initial, and the token parameter is still sent as
        // "token:" instead of being left out.
        ASSERT_TRUE(rpc.initial("", server.port()));
        rpc.getGlobalStat();
    }
    {
        RpcClient rpc;
        // The raw string is the five characters a"b\c, which grow to a\"b\\c inside the JSON
        // string.
        ASSERT_TRUE(rpc.initial(R"(a"b\c)", server.port()));
        rpc.getGlobalStat();
    }
    EXPECT_EQ(server.bodies(), (std::vector<std::string>{
                                   body("aria2.getGlobalStat", R"("token:")"),
                                   body("aria2.getGlobalStat", R"("token:a\"b\\c")"),
                               }));
}

TEST(RpcClientBodyTest, UnreadableTorrentFailsSilentlyWithoutARequest) {
    Sandbox sandbox;
    LogCapture log;
    FakeRpcServer server(kOk);
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));
    EXPECT_EQ(rpc.addTorrent(sandbox.path("missing.torrent")).status, AddStatus::Unreadable);
    // The sandbox root is a directory, so the path exists but cannot be read as a torrent; it gets
    // the same status as a missing file.
    EXPECT_EQ(rpc.addTorrent(sandbox.root()).status, AddStatus::Unreadable);
    EXPECT_TRUE(server.bodies().empty());
    // An unreadable file leaves the log empty, unlike a refused or unanswered add, which writes an
    // error line.
    EXPECT_EQ(log.text(), "");
}

// A body larger than its limit is refused whole; the largest one that fits is
// sent.
TEST(RpcClientBodyTest, BodiesUpToTheirLimitAreSentLargerOnesAreNot) {
    Sandbox sandbox;
    LogCapture log;
    FakeRpcServer server(kOk);
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));

    // Measures the body around an empty link: 102 bytes with this secret. The link may then fill
    // the rest of the limit, and its characters need no escaping, so each adds one byte.
    const std::size_t uriFrame = body("aria2.addUri", R"("token:kelpmoonbrigadex",[""])").size();
    const std::string link =
        "http://127.0.0.1/" + std::string(RpcClient::kMaxLinkRequestBytes - uriFrame - 17, 'a');
    EXPECT_EQ(rpc.addUri(link).status, AddStatus::Added);
    const AddResult longLink = rpc.addUri(link + "a");
    EXPECT_EQ(longLink.status, AddStatus::Refused);
    EXPECT_EQ(longLink.reason, "The link is too long to send to the engine.");
    // With a 16-character secret the largest torrent that fits has 1,572,858 bytes.
    test::writeFile(sandbox.path("fits.torrent"), std::string(1572858, 'x'));
    // Base64 turns 1,572,858 bytes into 2,097,144 characters, and the 104 bytes around them give
    // 2,097,248. One byte more starts a new group of four characters, making 2,097,252.
    test::writeFile(sandbox.path("big.torrent"), std::string(1572859, 'x'));
    EXPECT_EQ(rpc.addTorrent(sandbox.path("fits.torrent")).status, AddStatus::Added);
    // At 8 MiB this file is far over the limit, where big.torrent is over by a single byte; both
    // must end in the same refusal.
    test::writeFile(sandbox.path("huge.torrent"), std::string(8 << 20, 'x'));
    for (const char* name : {"big.torrent", "huge.torrent"}) {
        const AddResult tooLarge = rpc.addTorrent(sandbox.path(name));
        EXPECT_EQ(tooLarge.status, AddStatus::Refused) << name;
        EXPECT_EQ(tooLarge.reason, "The torrent file is too large to send to the engine.");
    }

    const auto bodies = server.bodies();
    // The refused calls must leave no body behind. The check is fatal because the next lines index
    // both entries.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].size(), RpcClient::kMaxLinkRequestBytes);
    EXPECT_EQ(bodies[1].size(), 2097248u);
    const std::string text = log.text();
    // No answer exists for a body that was not sent, so the line ends right after its prefix. The
    // prefix holds a literal backslash and n, followed by the real line break.
    EXPECT_NE(text.find("rpc error(addUri): error occur! recv msg:\\n\n"), std::string::npos);
    EXPECT_NE(text.find("rpc error(addTorrent): error occur! recv msg:\\n\n"), std::string::npos);

    // The shutdown body has at most 299 bytes; a long secret that would not fit is not sent.
    const std::size_t shutdownFrame = body("aria2.shutdown", R"("token:")").size();
    RpcClient fits;
    // The frame has 83 bytes, so 216 characters of secret make 299 and the 217 used below make
    // 300.
    ASSERT_TRUE(fits.initial(std::string(299 - shutdownFrame, 's'), server.port()));
    fits.shutdownEngine();
    RpcClient tooLong;
    ASSERT_TRUE(tooLong.initial(std::string(300 - shutdownFrame, 's'), server.port()));
    tooLong.shutdownEngine();
    // The third body comes from `fits`; the call on `tooLong` adds none.
    EXPECT_EQ(server.bodies().size(), 3u);
    EXPECT_EQ(server.bodies().back().size(), 299u);
}

// One answer of the server with what the operations must make of it. `ok` covers
// changeGlobalOption, the two getters and the log of shutdownEngine, while `add` is separate
// because adding also needs a download id in the result.
struct AnswerCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* answer;
    bool ok;
    // What addUri and addTorrent make of the answer.
    AddStatus add;
    // Stays empty unless the status is Refused, since an answer that is not understood gives no
    // reason to show.
    const char* reason;
};

class RpcClientAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Every operation judges the answer by its JSON-RPC form alone; a failure line
// carries the engine's answer and never the secret.
TEST_P(RpcClientAnswerTest, JudgedByStructure) {
    const AnswerCase& c = GetParam();
    Sandbox sandbox;
    // The content need not be a complete torrent: the client encodes the bytes without parsing
    // them, and the fake server gives the same answer to each request.
    test::writeFile(sandbox.path("t.torrent"), "d4:infoe");
    LogCapture log;
    FakeRpcServer server(c.answer);
    RpcClient rpc;
    ASSERT_TRUE(rpc.initial(kSecret, server.port()));

    for (const AddResult& added :
         {rpc.addUri("http://127.0.0.1/error.iso"), rpc.addTorrent(sandbox.path("t.torrent"))}) {
        EXPECT_EQ(added.status, c.add);
        EXPECT_EQ(added.reason, c.reason);
        // The result string is taken as the gid as it stands, so "OK" passes although a real gid
        // has 16 hexadecimal digits.
        EXPECT_EQ(added.gid, c.add == AddStatus::Added ? "OK" : "");
    }
    EXPECT_EQ(rpc.changeGlobalOption("split", "5"), c.ok);
    EXPECT_EQ(rpc.getGlobalStat().is_null(), !c.ok);
    EXPECT_EQ(rpc.getGlobalOption().is_null(), !c.ok);
    rpc.shutdownEngine();

    const std::string text = log.text();
    const std::string answer = c.answer;
    std::vector<std::string> lines =
        c.ok ? std::vector<std::string>{
                   "rpc info(getGlobalOption): get globaloption successfully\n",
                   "rpc info(shutdownEngine):  shutdown aria2 successfully\n",
               }
             : std::vector<std::string>{
                   "rpc error(changeGlobalOption): error occur! recv msg:\\n" + answer + "\n",
                   "rpc error(getGlobalStat): error occur! recv msg:\\n" + answer + "\n",
                   "rpc error(getGlobalOption): no result field in response message! recv msg:\\n" +
                       answer + "\n",
                   "rpc error(shutdownEngine): error occur! recv msg:\\n" + answer + "\n",
               };
    // Tests `add` and not `ok`, because the two differ for ErrorInsideAValue: the getters accept
    // its object result, but an add finds no id in it and logs an error.
    if (c.add != AddStatus::Added) {
        for (const char* name : {"addUri", "addTorrent"}) {
            lines.push_back(std::string("rpc error(") + name + "): error occur! recv msg:\\n" +
                            answer + "\n");
        }
    }
    // Looks for each line anywhere in the log, so the order of the lines above does not matter.
    for (const auto& line : lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    }
    EXPECT_EQ(text.find(kSecret), std::string::npos);
    // Two adds, one option change, two getters and one shutdown make six. A bad, cut or empty
    // answer must not cause a request to be sent again.
    EXPECT_EQ(server.bodies().size(), 6u);
}

// The cases separate Refused, where a JSON-RPC answer came but gave no download, from Unreachable,
// where the text was no such answer. An error beside a result wins over it, and an error without a
// message gets the general reason.
INSTANTIATE_TEST_SUITE_P(
    RpcClient, RpcClientAnswerTest,
    ::testing::Values(
        AnswerCase{"Result", R"({"id":"xtvng","jsonrpc":"2.0","result":"OK"})", true,
                   AddStatus::Added, ""},
        AnswerCase{
            "ErrorInsideAValue",
            R"({"id":"xtvng","jsonrpc":"2.0","result":{"dir":"/srv/error","files":["error.iso"]}})",
            true, AddStatus::Refused, "The engine answered without a download id."},
        AnswerCase{"EngineError",
                   R"({"id":"xtvng","jsonrpc":"2.0","error":{"code":1,"message":"Unauthorized"}})",
                   false, AddStatus::Refused, "Unauthorized"},
        AnswerCase{"ResultAndError",
                   R"({"id":"xtvng","jsonrpc":"2.0","result":"OK","error":{"code":1}})", false,
                   AddStatus::Refused, "The engine refused the download."},
        AnswerCase{"NotJson", R"(result: {"gid": "1"})", false, AddStatus::Unreachable, ""},
        AnswerCase{"CutShort", R"({"id":"xtvng","jsonrpc":"2.0","result":{"downloadSpeed":")",
                   false, AddStatus::Unreachable, ""},
        AnswerCase{"NotJsonRpc", R"({"result":"OK"})", false, AddStatus::Unreachable, ""},
        AnswerCase{"Notification",
                   R"({"jsonrpc":"2.0","method":"aria2.onDownloadStart","params":[{"gid":"1"}]})",
                   false, AddStatus::Unreachable, ""},
        AnswerCase{"Empty", "", false, AddStatus::Unreachable, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexel
