// SPDX-License-Identifier: MIT
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/Translator.h"
#include "core/handover/HandOverReceiver.h"
#include "core/handover/HandOverRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::readFile;

// A sink that keeps the links pushed to it.
RequestSink collect(std::vector<AddLink>& pushed) {
    return
        [&pushed](const DownloadRequest& request) { pushed.push_back(std::get<AddLink>(request)); };
}

std::string record(const std::string& path) {
    const auto length = encodeHandOverLength(static_cast<std::uint32_t>(path.size()));
    return std::string(length.data(), length.size()) + path;
}

std::string typedRecord(unsigned char kind, const std::string& text) {
    const auto length =
        encodeHandOverLength(kHandOverKindFlag | static_cast<std::uint32_t>(text.size() + 1));
    return std::string(length.data(), length.size()) + static_cast<char>(kind) + text;
}

constexpr auto kPathKind = static_cast<unsigned char>(HandOverKind::Path);
constexpr auto kShowKind = static_cast<unsigned char>(HandOverKind::ShowWindow);
constexpr auto kLinkKind = static_cast<unsigned char>(HandOverKind::Link);
constexpr auto kDownloadKind = static_cast<unsigned char>(HandOverKind::Download);

int connectTo(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The receiver's answer byte; nothing when it closed without one or stayed
// silent for the limit.
std::optional<char> readReply(int fd, std::chrono::milliseconds limit = 10s) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(limit.count())) <= 0) {
        return std::nullopt;
    }
    char reply = 0;
    return ::read(fd, &reply, 1) == 1 ? std::optional<char>(reply) : std::nullopt;
}

// Sends raw bytes as one connection, ends the writing side, reads the answer.
std::optional<char> sendRaw(const std::string& socketPath, const std::string& bytes) {
    const int fd = connectTo(socketPath);
    if (fd < 0) {
        return std::nullopt;
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    const auto reply = readReply(fd);
    ::close(fd);
    return reply;
}

class HandOverReceiverTest : public ::testing::Test {
protected:
    void startReceiver(const std::string& socketPath, std::chrono::milliseconds limit = 10s) {
        m_receiver = std::make_unique<HandOverReceiver>(
            socketPath,
            [this](const HandOverReceiver::Record& record) {
                const std::lock_guard guard(m_lock);
                if (record.kind == HandOverKind::Path) {
                    m_paths.push_back(record.text);
                } else if (record.kind == HandOverKind::Link) {
                    m_links.push_back(record.text);
                    m_options.push_back(record.options);
                } else {
                    ++m_showRequests;
                }
            },
            limit);
        ASSERT_TRUE(m_receiver->start());
    }

    std::vector<std::string> paths() {
        const std::lock_guard guard(m_lock);
        return m_paths;
    }

    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    std::mutex m_lock;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_links;
    std::vector<DownloadOptions> m_options;
    int m_showRequests = 0;
    std::unique_ptr<HandOverReceiver> m_receiver;
};

TEST_F(HandOverReceiverTest, TakesWellFormedRecordsAndRefusesTheRest) {
    startReceiver(m_sandbox.path("runtime/handover.sock"));
    // The longest path the system opens, 4095 bytes (PATH_MAX less its zero).
    const std::string longest(kHandOverMaxPathBytes, 'a');
    ASSERT_EQ(longest.size(), 4095u);
    // A path of 4000 bytes in folders of Chinese names.
    std::string deep = "/home/u";
    while (deep.size() < 3900) {
        deep += "/种子文件夹";
    }
    deep += "/" + std::string(4000 - deep.size() - 9, 'x') + ".torrent";
    ASSERT_EQ(deep.size(), 4000u);
    struct Case {
        std::string bytes;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {record("/home/u/a.torrent"), true},
        {record("/home/u/B.TORRENT"), true},
        {record("/home/u/下载/种子 文件.torrent"), true},
        {record("just some text"), true},
        {record(deep), true},
        {record(longest), true},
        {record(longest + "a"), false},
        {record(std::string(70000, 'b')), false},
        // Announces less than it carries: refused, not cut to the announced length.
        {record(longest).substr(0, kHandOverLengthBytes) + longest + "/more.torrent", false},
        {record(""), false},
        {std::string("\xff\xff\xff\xff", 4) + "/a.torrent", false},
        {std::string("\0\0", 2), false},
        {record("/home/u/a.torrent").substr(0, 10), false},
        {record("/home/u/a.torrent") + "trailing", false},
        {record(std::string("/home/u/a.torrent\0.txt", 22)), false},
        // Records of a kind of their own.
        {typedRecord(kPathKind, "/home/u/typed.torrent"), true},
        {typedRecord(kPathKind, longest), true},
        {typedRecord(kPathKind, longest + "a"), false},
        {typedRecord(kPathKind, ""), false},
        {typedRecord(kShowKind, "text"), false},
        {typedRecord(9, ""), false},
        {std::string("\x80\0\0\0", 4), false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const auto reply = sendRaw(m_receiver->socketPath(), c.bytes);
        if (c.accepted) {
            EXPECT_EQ(reply, std::optional<char>(kHandOverAccepted)) << c.bytes;
            const bool typed = (c.bytes[0] & 0x80) != 0;
            expected.push_back(c.bytes.substr(kHandOverLengthBytes + (typed ? 1 : 0)));
        } else {
            // An over-long record is refused before it is read to its end; the
            // answer may then be lost to the connection reset.
            EXPECT_NE(reply, std::optional<char>(kHandOverAccepted)) << c.bytes;
        }
    }
    EXPECT_EQ(paths(), expected);
    const std::string log = m_log.text();
    for (const char* reason :
         {"record: record length 4096\n", "record: record length 70000", "record: record length 0",
          "record: more bytes than the announced 4095", "record: record length 4294967295",
          "record: short record of 2 bytes", "record: short record: 6 of 17 bytes",
          "record: more bytes than the announced 17", "record holding a zero byte",
          "record with an empty path", "show-window record with text", "record of unknown kind 9",
          "record: record length 2147483648\n"}) {
        EXPECT_NE(
            log.find(std::string("FileRelation error(HandOverReceiver): refused a ") + reason),
            std::string::npos)
            << reason << "\n"
            << log;
    }
}

// A link runs up to the longest the engine is handed, five times a path's
// limit; only the schemes the engine downloads pass, in any letter case.
TEST_F(HandOverReceiverTest, LinkRecordsCarryDownloadSchemesOnly) {
    startReceiver(m_sandbox.path("runtime/handover.sock"));
    const std::string magnet =
        "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=%E4%B8%8B%20a";
    const std::string prefix = "https://example.org/";
    const std::string longest = prefix + std::string(kHandOverMaxLinkBytes - prefix.size(), 'q');
    ASSERT_EQ(longest.size(), 20479u);
    const std::vector<std::pair<std::string, bool>> cases = {
        {magnet, true},
        {"HTTP://example.org/a b.zip", true},
        {"ftp://host/file", true},
        {"sftp://user@host/下载/file", true},
        {longest, true},
        {longest + "q", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"file:///etc/passwd", false},
        {"httpx://example.org/", false},
        {" http://example.org/", false},
        {"magnet", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const auto& [link, accepted] : cases) {
        const auto reply = sendRaw(m_receiver->socketPath(), typedRecord(kLinkKind, link));
        EXPECT_EQ(reply == std::optional<char>(kHandOverAccepted), accepted) << link;
        if (accepted) {
            expected.push_back(link);
        }
    }
    // A path record keeps its own, shorter limit.
    EXPECT_NE(sendRaw(m_receiver->socketPath(), typedRecord(kPathKind, "/" + longest)),
              std::optional<char>(kHandOverAccepted));
    const std::lock_guard guard(m_lock);
    EXPECT_EQ(m_links, expected);
    EXPECT_TRUE(m_paths.empty());
    const std::string log = m_log.text();
    for (const char* reason :
         {"record: record length 2147504129\n", "link of a scheme not taken: javascript:alert(1)",
          "link of a scheme not taken: file:///etc/passwd",
          "link of a scheme not taken: data:text/html"}) {
        EXPECT_NE(
            log.find(std::string("FileRelation error(HandOverReceiver): refused a ") + reason),
            std::string::npos)
            << reason << "\n"
            << log;
    }
}

// The browser's downloads: a JSON object with the link and what the browser
// knew of it. Any local program can send one, so everything is checked again.
TEST_F(HandOverReceiverTest, DownloadRecordsCarryCheckedOptions) {
    startReceiver(m_sandbox.path("runtime/handover.sock"));
    const std::string cookie(200000, 'c');
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"j({"url":"https://example.org/a.zip","referer":"https://example.org/","cookie":"a=b",)j"
         R"j("userAgent":"Agent/1","fileName":"下载 a.zip"})j",
         true},
        {R"j({"url":"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"})j", true},
        {R"j({"url":"https://example.org/big","cookie":")j" + cookie + R"j("})j", true},
        {R"j({"url":"file:///etc/passwd"})j", false},
        {R"j({"url":"javascript:alert(1)"})j", false},
        {R"j({"referer":"https://example.org/"})j", false},
        {R"j({"url":["https://example.org/"]})j", false},
        {R"j({"url":"https://example.org/","cookie":5})j", false},
        {R"j({"url":"https://example.org/","command":"rm -rf ~"})j", false},
        {R"j({"url":"https://example.org/","fileName":"../../.bashrc"})j", false},
        {R"j({"url":"https://example.org/","fileName":"/tmp/x"})j", false},
        {R"j({"url":"https://example.org/","cookie":"a=b\r\nX-Evil: 1"})j", false},
        {R"j({"url":"https://example.org/","userAgent":"A\nB"})j", false},
        {R"j(["https://example.org/"])j", false},
        {"{not json", false},
        {"", false},
    };
    for (const auto& [object, accepted] : cases) {
        const auto reply = sendRaw(m_receiver->socketPath(), typedRecord(kDownloadKind, object));
        EXPECT_EQ(reply == std::optional<char>(kHandOverAccepted), accepted) << object;
    }
    // More than the browser's own limit of a message.
    EXPECT_NE(sendRaw(m_receiver->socketPath(),
                      typedRecord(kDownloadKind, R"({"url":"https://example.org/","cookie":")" +
                                                     std::string(kHandOverMaxDownloadBytes, 'c') +
                                                     R"("})")),
              std::optional<char>(kHandOverAccepted));
    const std::lock_guard guard(m_lock);
    ASSERT_EQ(m_links.size(), 3u);
    EXPECT_EQ(m_links[0], "https://example.org/a.zip");
    DownloadOptions first;
    first.referer = "https://example.org/";
    first.cookie = "a=b";
    first.userAgent = "Agent/1";
    first.fileName = "下载 a.zip";
    EXPECT_EQ(m_options[0], first);
    EXPECT_EQ(m_options[1], DownloadOptions{});
    EXPECT_EQ(m_options[2].cookie, cookie);
    const std::string log = m_log.text();
    for (const char* reason :
         {"download record's link of a scheme or length not taken: file:///etc/passwd",
          "download record that is no object with a url",
          "download record with unknown or wrongly typed members",
          "download record's options: The file name must be a plain name",
          "download record's options: A request header holds a line break"}) {
        EXPECT_NE(log.find(reason), std::string::npos) << reason << "\n" << log;
    }
}

TEST_F(HandOverReceiverTest, ShowWindowRecordReachesTheHandlerWithoutAPath) {
    startReceiver(m_sandbox.path("runtime/handover.sock"));
    EXPECT_EQ(sendRaw(m_receiver->socketPath(), typedRecord(kShowKind, "")),
              std::optional<char>(kHandOverAccepted));
    const std::lock_guard guard(m_lock);
    EXPECT_EQ(m_showRequests, 1);
    EXPECT_TRUE(m_paths.empty());
}

TEST_F(HandOverReceiverTest, SilentPeerHoldsUpNobodyAndIsDroppedAtItsLimit) {
    startReceiver(m_sandbox.path("runtime/handover.sock"), 500ms);
    const int silent = connectTo(m_receiver->socketPath());
    ASSERT_GE(silent, 0);
    const int slow = connectTo(m_receiver->socketPath());
    ASSERT_GE(slow, 0);
    ::send(slow, record("/a.torrent").data(), 3, MSG_NOSIGNAL);

    EXPECT_EQ(sendRaw(m_receiver->socketPath(), record("/b.torrent")),
              std::optional<char>(kHandOverAccepted));
    EXPECT_EQ(paths(), std::vector<std::string>{"/b.torrent"});

    EXPECT_EQ(readReply(silent), std::optional<char>(kHandOverRefused));
    EXPECT_EQ(readReply(slow), std::optional<char>(kHandOverRefused));
    ::close(silent);
    ::close(slow);
    EXPECT_EQ(paths(), std::vector<std::string>{"/b.torrent"});
    EXPECT_NE(m_log.text().find("refused a record not complete within 500 ms"), std::string::npos);
}

// More peers that connect and say nothing than may be open at once: a record
// sent meanwhile is answered without waiting for any of them to run out of
// time (here a minute), and the oldest make room for the newest.
TEST_F(HandOverReceiverTest, ManyIdlePeersHoldUpNobody) {
    startReceiver(m_sandbox.path("runtime/handover.sock"), 60s);
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(connectTo(m_receiver->socketPath()));
        ASSERT_GE(idle.back(), 0);
    }
    EXPECT_EQ(sendRaw(m_receiver->socketPath(), record("/a.torrent")),
              std::optional<char>(kHandOverAccepted));
    EXPECT_EQ(paths(), std::vector<std::string>{"/a.torrent"});
    EXPECT_EQ(readReply(idle.front()), std::optional<char>(kHandOverRefused));
    EXPECT_EQ(readReply(idle.back(), 100ms), std::nullopt);
    for (const int fd : idle) {
        ::close(fd);
    }
    EXPECT_NE(m_log.text().find("refused the oldest of 256 open connections"), std::string::npos)
        << m_log.text();
}

TEST_F(HandOverReceiverTest, ReplacesAStaleSocketAndRemovesItsOwnAtStop) {
    const std::string socketPath = m_sandbox.path("runtime/handover.sock");
    {
        // A run that died leaves its socket file behind.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    startReceiver(socketPath);
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(sendRaw(socketPath, record("/a.torrent")), std::optional<char>(kHandOverAccepted));
    m_receiver->stop();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    EXPECT_EQ(connectTo(socketPath), -1);
}

TEST_F(HandOverReceiverTest, DefaultSocketIsInThePrivateRuntimeFolder) {
    EXPECT_EQ(HandOverReceiver::defaultSocketPath(), m_sandbox.path("runtime/vexel/handover.sock"));
}

// Another user's program must not hand paths over. In use the socket sits in
// the 0700 runtime folder with mode 0600, so another user cannot even reach
// it; here the folder and the socket are opened up on purpose, so that only
// the peer check stands between that user and the receiver.
TEST_F(HandOverReceiverTest, RefusesAPeerOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a client as another user";
    }
    const std::string open = m_sandbox.path("open");
    std::filesystem::create_directory(open);
    ::chmod(m_sandbox.root().c_str(), 0711);
    ::chmod(open.c_str(), 0711);
    startReceiver(open + "/handover.sock");
    ::chmod(m_receiver->socketPath().c_str(), 0666);

    const std::string client =
        "import socket, struct, sys\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.connect(sys.argv[1])\n"
        "print('connected', flush=True)\n"
        "path = b'/tmp/a.torrent'\n"
        "try:\n"
        "    s.sendall(struct.pack('>I', len(path)) + path)\n"
        "    s.shutdown(socket.SHUT_WR)\n"
        "    print('reply', s.recv(1), flush=True)\n"
        "except OSError as error:\n"
        "    print('reply error', error, flush=True)\n";
    const std::string output = m_sandbox.path("client.out");
    test::ChildProcess nobody({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               "/usr/bin/python3", "-c", client, m_receiver->socketPath()},
                              output);
    ASSERT_EQ(nobody.waitFor(20s), std::optional<int>(0)) << readFile(output);

    const std::string said = readFile(output);
    EXPECT_NE(said.find("connected"), std::string::npos) << said;
    EXPECT_EQ(said.find("reply b'\\x01'"), std::string::npos) << said;
    EXPECT_TRUE(paths().empty());
    EXPECT_NE(m_log.text().find("FileRelation error(HandOverReceiver): refused a peer of user id " +
                                std::to_string(65534)),
              std::string::npos)
        << m_log.text();
    // The same path from this user is taken.
    EXPECT_EQ(sendRaw(m_receiver->socketPath(), record("/tmp/a.torrent")),
              std::optional<char>(kHandOverAccepted));
}

TEST(TakeHandedOverPath, QueuesTorrentAndMetalinkPathsAndAnswersEveryText) {
    test::LogCapture log;
    ASSERT_TRUE(Translator::global().loadFile(VEXEL_SOURCE_DIR "/language/en.dat"));
    const std::string refused = translate("get_cannot_recognise_task");
    ASSERT_EQ(refused.rfind("No Translation:", 0), std::string::npos);

    // The text said when the engine is not running; none for a text not queued.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"/home/u/a.torrent", "torrent_waits_for_engine"},
        {"/home/u/A.TORRENT", "torrent_waits_for_engine"},
        {"/home/u/下载/种子.torrent", "torrent_waits_for_engine"},
        // folders named like link schemes do not turn a local file into a link
        {"/srv/ftp/http-stuff/magnet/a.torrent", "torrent_waits_for_engine"},
        {"/home/u/下载/list.Metalink", "metalink_waits_for_engine"},
        {"http://example.org/a.torrent", nullptr},
        {"magnet:?xt=urn:btih:abc", nullptr},
        {"/home/u/a.torrent.txt", nullptr},
        {"/home/u/readme", nullptr},
        // a space at its end is part of the name
        {"/home/u/a.torrent ", nullptr},
    };
    for (const auto& [text, waitsKey] : cases) {
        const bool queued = waitsKey != nullptr;
        // Queued is said by the worker once the engine took the file; here
        // only an engine that is not running is mentioned.
        for (const bool engineOnline : {true, false}) {
            test::FakeUserPrompt prompt;
            std::vector<AddLink> pushed;
            takeHandedOverPath(text, collect(pushed), prompt, engineOnline);
            std::vector<std::string> said;
            for (const auto& notification : prompt.notifications()) {
                said.push_back(notification.text);
                EXPECT_EQ(notification.timeoutMs, 5000);
            }
            const std::vector<std::string> expected =
                !queued        ? std::vector<std::string>{refused}
                : engineOnline ? std::vector<std::string>{}
                               : std::vector<std::string>{translate(waitsKey)};
            EXPECT_EQ(said, expected) << text;
            EXPECT_TRUE(prompt.messageBoxes().empty());
            if (queued) {
                ASSERT_EQ(pushed.size(), 1u) << text;
                EXPECT_EQ(pushed[0].link.text(), text);
                EXPECT_EQ(pushed[0].link.kind(), std::string(waitsKey).starts_with("torrent")
                                                     ? LinkKind::TorrentFile
                                                     : LinkKind::MetalinkFile);
                EXPECT_TRUE(pushed[0].handedOver);
            } else {
                EXPECT_TRUE(pushed.empty()) << text;
            }
        }
        EXPECT_NE(
            log.text().find("FileRelation Info(OnCopyData): Get relation exe data(" + text + ")\n"),
            std::string::npos)
            << text;
    }
}

TEST(TakeHandedOverLink, QueuesTheLinkAndSaysWhenItWaits) {
    test::LogCapture log;
    ASSERT_TRUE(Translator::global().loadFile(VEXEL_SOURCE_DIR "/language/en.dat"));
    const std::string waits = translate("link_waits_for_engine");
    ASSERT_EQ(waits.rfind("No Translation:", 0), std::string::npos);
    const std::string link = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    for (const bool engineOnline : {true, false}) {
        test::FakeUserPrompt prompt;
        std::vector<AddLink> pushed;
        takeHandedOverLink(link, {}, collect(pushed), prompt, engineOnline);
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].link.text(), link);
        EXPECT_EQ(pushed[0].link.kind(), LinkKind::Magnet);
        EXPECT_TRUE(pushed[0].handedOver);
        std::vector<std::string> said;
        for (const auto& notification : prompt.notifications()) {
            said.push_back(notification.text);
        }
        EXPECT_EQ(said,
                  engineOnline ? std::vector<std::string>{} : std::vector<std::string>{waits});
    }
    EXPECT_NE(log.text().find("FileRelation Info(OnCopyData): Get relation link(" + link + ")\n"),
              std::string::npos);
}

TEST(TakeHandedOverLink, LogsTheLinkWithoutItsPassword) {
    test::LogCapture log;
    test::FakeUserPrompt prompt;
    std::vector<AddLink> pushed;
    takeHandedOverLink("ftp://user:hunter2secret@127.0.0.1/f.iso", {}, collect(pushed), prompt,
                       true);
    ASSERT_EQ(pushed.size(), 1u);
    // The engine still gets what it needs.
    EXPECT_EQ(pushed[0].link.text(), "ftp://user:hunter2secret@127.0.0.1/f.iso");
    EXPECT_EQ(log.text().find("hunter2secret"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Get relation link(ftp://user@127.0.0.1/f.iso)"), std::string::npos);
}

// A link the engine could not take (a clipboard's offer is not checked as a
// record is) is said not recognised at once and queued nowhere.
TEST(TakeHandedOverLink, LinkTooLongForTheEngineIsNotRecognised) {
    test::FakeUserPrompt prompt;
    std::vector<AddLink> pushed;
    takeHandedOverLink("http://127.0.0.1/" + std::string(kMaxLinkBytes, 'a'), {}, collect(pushed),
                       prompt, false);
    EXPECT_TRUE(pushed.empty());
    ASSERT_EQ(prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(prompt.messageBoxes()[0].text, translate("cannot_recognise_download"));
    EXPECT_TRUE(prompt.notifications().empty()) << "nothing waits for the engine";
}

}  // namespace
}  // namespace vexel
