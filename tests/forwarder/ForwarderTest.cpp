// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/handover/HandOverReceiver.h"
#include "platform/RuntimeDir.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NativeMessageFrames.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::readFile;

// Waits until another process holds the exclusive lock on `path`.
bool heldByAnother(const std::string& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) {
            ::close(fd);
        }
        if (held) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class ForwarderTest : public ::testing::Test {
protected:
    ForwarderTest() {
        // No message box may wait for a click here: the texts go to stderr only.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // The texts in English unless a case asks for another language.
        ::setenv("LANG", "C.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
    }

    void startReceiver() {
        m_receiver = std::make_unique<HandOverReceiver>(
            HandOverReceiver::defaultSocketPath(), [this](const HandOverReceiver::Record& record) {
                const std::lock_guard guard(m_lock);
                m_paths.push_back(record.text);
                m_kinds.push_back(record.kind);
                m_options.push_back(record.options);
            });
        ASSERT_TRUE(m_receiver->start());
    }

    std::vector<std::string> paths() {
        const std::lock_guard guard(m_lock);
        return m_paths;
    }

    // A copy of vexel-open, with its language files, in a folder without a
    // main program beside it.
    std::string lonelyForwarder() {
        const std::string folder = m_sandbox.path("lonely");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(m_forwarder, folder + "/vexel-open");
        std::filesystem::copy(test::binaryDir() + "/language", folder + "/language");
        return folder + "/vexel-open";
    }

    test::Sandbox m_sandbox;
    const std::string m_forwarder = test::binaryDir() + "/vexel-open";
    std::mutex m_lock;
    std::vector<std::string> m_paths;
    std::vector<HandOverKind> m_kinds;
    std::vector<DownloadOptions> m_options;
    std::unique_ptr<HandOverReceiver> m_receiver;
};

TEST_F(ForwarderTest, HandsPathsOverIntactAndMadeAbsolute) {
    startReceiver();
    const std::string chinese = m_sandbox.path("下载/种子 文件 (1).torrent");
    test::ChildProcess absolute({m_forwarder, chinese});
    EXPECT_EQ(absolute.waitFor(20s), std::optional<int>(0));

    // The main program does not share our working folder.
    test::ChildProcess relative({"sh", "-c", "cd \"$1\" && exec \"$2\" -- -odd.torrent", "sh",
                                 m_sandbox.root(), m_forwarder});
    EXPECT_EQ(relative.waitFor(20s), std::optional<int>(0));
    EXPECT_EQ(paths(), (std::vector<std::string>{chinese, m_sandbox.path("-odd.torrent")}));
}

// Deep folders of long names: the whole path arrives, up to 4095 bytes (the
// longest the system opens) also when it is made absolute on the way.
TEST_F(ForwarderTest, LongPathsArriveWhole) {
    startReceiver();
    std::string deep = m_sandbox.path("下载");
    while (deep.size() < 3800) {
        deep += "/" + std::string(30, 'd') + "种子文件夹";
    }
    const std::string fourThousand =
        deep + "/" + std::string(4000 - deep.size() - 9, 'x') + ".torrent";
    ASSERT_EQ(fourThousand.size(), 4000u);
    test::ChildProcess absolute({m_forwarder, fourThousand});
    EXPECT_EQ(absolute.waitFor(20s), std::optional<int>(0));

    const std::string relativeFolder = deep.substr(m_sandbox.root().size() + 1);
    const std::string relativeLongest =
        relativeFolder + "/" + std::string(4095 - deep.size() - 9, 'y') + ".torrent";
    const std::string longest = m_sandbox.root() + "/" + relativeLongest;
    ASSERT_EQ(longest.size(), 4095u);
    test::ChildProcess relative({"sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\"", "sh",
                                 m_sandbox.root(), m_forwarder, relativeLongest});
    EXPECT_EQ(relative.waitFor(20s), std::optional<int>(0));
    EXPECT_EQ(paths(), (std::vector<std::string>{fourThousand, longest}));
}

TEST_F(ForwarderTest, FiveAtOnceAllArrive) {
    startReceiver();
    std::vector<std::unique_ptr<test::ChildProcess>> forwarders;
    std::set<std::string> sent;
    for (int i = 0; i < 5; ++i) {
        sent.insert("/tmp/t" + std::to_string(i) + ".torrent");
        forwarders.push_back(std::make_unique<test::ChildProcess>(
            std::vector<std::string>{m_forwarder, "/tmp/t" + std::to_string(i) + ".torrent"}));
    }
    for (auto& forwarder : forwarders) {
        EXPECT_EQ(forwarder->waitFor(20s), std::optional<int>(0));
    }
    const auto arrived = paths();
    EXPECT_EQ(std::set<std::string>(arrived.begin(), arrived.end()), sent);
    EXPECT_EQ(arrived.size(), 5u);
}

// Each argument goes on its own, in order; a bad one is named and the rest
// still go.
TEST_F(ForwarderTest, HandsEveryArgumentOverAndNamesTheBadOnes) {
    startReceiver();
    const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    const std::string output = m_sandbox.path("out.txt");
    test::ChildProcess forwarder(
        {"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", m_sandbox.root(), m_forwarder,
         "a.torrent", magnet, "javascript:alert(1)", "file:///srv/%E7%A7%8D%20%E5%AD%90.metalink",
         "https://example.org/f.iso", "notes.txt"},
        output);
    EXPECT_EQ(forwarder.waitFor(20s), std::optional<int>(1));
    EXPECT_EQ(readFile(output),
              "vexel-open: Notice: a link of a kind Vexel does not take: \"javascript:alert(1)\"\n"
              "vexel-open: Notice: not a .torrent or .metalink file, nor a link Vexel takes: "
              "\"notes.txt\"\n");
    EXPECT_EQ(paths(),
              (std::vector<std::string>{m_sandbox.path("a.torrent"), magnet, "/srv/种 子.metalink",
                                        "https://example.org/f.iso"}));
    const std::lock_guard guard(m_lock);
    EXPECT_EQ(m_kinds, (std::vector<HandOverKind>{HandOverKind::Path, HandOverKind::Link,
                                                  HandOverKind::Path, HandOverKind::Link}));
}

// In the language the main program would choose: Chinese for a Chinese
// locale, English otherwise.
TEST_F(ForwarderTest, TellsWhyNothingWasHandedOver) {
    startReceiver();
    const std::string output = m_sandbox.path("out.txt");
    struct Case {
        const char* locale;
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;
    };
    // One byte over the longest path the system opens: refused, never cut.
    const std::string overLong = "/" + std::string(4096 - 9, 'a') + ".torrent";
    ASSERT_EQ(overLong.size(), 4096u);
    const std::string huge = "/" + std::string(100000, 'a') + ".torrent";
    const std::vector<Case> cases = {
        {"C.UTF-8", {}, 2, "vexel-open: Reminder: No file was given.\n"},
        {"en_GB.UTF-8", {"--"}, 2, "vexel-open: Reminder: No file was given.\n"},
        {"zh_CN.UTF-8", {}, 2, "vexel-open: 提醒: 没有检测到有文件\n"},
        {"C.UTF-8",
         {overLong},
         1,
         "vexel-open: Notice: a path longer than 4095 bytes: \"" + overLong + "\"\n"},
        {"C.UTF-8",
         {huge},
         1,
         "vexel-open: Notice: a path longer than 4095 bytes: \"" + huge + "\"\n"},
        {"zh_CN.UTF-8",
         {overLong, "javascript:alert(1)"},
         1,
         "vexel-open: 提示: 路径超过 4095 字节: \"" + overLong +
             "\"\nvexel-open: 提示: Vexel 不接受这种链接: \"javascript:alert(1)\"\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{m_forwarder};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::filesystem::remove(output);
        ::setenv("LANG", c.locale, 1);
        test::ChildProcess forwarder(argv, output);
        ::setenv("LANG", "C.UTF-8", 1);
        EXPECT_EQ(forwarder.waitFor(20s), std::optional<int>(c.exitCode));
        EXPECT_EQ(readFile(output), c.said) << c.locale;
    }
    EXPECT_TRUE(paths().empty());
}

TEST_F(ForwarderTest, HelpAndUnknownOptionsHandNothingOver) {
    startReceiver();
    const std::string output = m_sandbox.path("out.txt");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string saidFirst;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: vexel-open"},
        {{"-h", "a.torrent"}, 0, "Usage: vexel-open"},
        {{"--bogus", "a.torrent"}, 2, "vexel-open: unknown option '--bogus'\nUsage: vexel-open"},
        {{"a.torrent", "-x"}, 2, "vexel-open: unknown option '-x'\nUsage: vexel-open"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{m_forwarder};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::filesystem::remove(output);
        test::ChildProcess forwarder(argv, output);
        EXPECT_EQ(forwarder.waitFor(20s), std::optional<int>(c.exitCode)) << c.saidFirst;
        EXPECT_EQ(readFile(output).rfind(c.saidFirst, 0), 0u) << readFile(output);
    }
    EXPECT_TRUE(paths().empty());
}

TEST_F(ForwarderTest, NoMainProgramToStart) {
    const std::string forwarder = lonelyForwarder();
    const std::string emptyFolder = m_sandbox.path("empty");
    std::filesystem::create_directories(emptyFolder);
    const std::string output = m_sandbox.path("out.txt");
    const std::string path = ::getenv("PATH");
    ::setenv("PATH", emptyFolder.c_str(), 1);
    test::ChildProcess child({forwarder, "/tmp/a.torrent"}, output);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(child.waitFor(20s), std::optional<int>(1));
    EXPECT_EQ(readFile(output),
              "vexel-open: Notice: Sending the message failed: \"/tmp/a.torrent\"\n");
}

TEST_F(ForwarderTest, MainProgramThatNeverAcceptsIsNotFound) {
    // A stand-in main program: it holds the single-instance lock, as a running
    // vexel does, but never opens the hand-over socket.
    const std::string lock = runtimeDir() + "/vexel.lock";
    // No fork: the lock holder is the process the test ends, not a parent
    // waiting for its sleep to run out.
    test::ChildProcess neverAccepts({"flock", "--no-fork", "--exclusive", lock, "sleep", "60"});
    ASSERT_TRUE(heldByAnother(lock, 10s));

    // The wait is the same as for a start (10 s), and once only: the next
    // arguments are not kept waiting again.
    const std::string output = m_sandbox.path("out.txt");
    test::ChildProcess child(
        {lonelyForwarder(), "/tmp/a.torrent", "magnet:?xt=urn:btih:abc", "/tmp/b.metalink"},
        output);
    EXPECT_EQ(child.waitFor(18s), std::optional<int>(1));
    EXPECT_EQ(readFile(output),
              "vexel-open: Notice: Vexel's window was not found: \"/tmp/a.torrent\"\n"
              "vexel-open: Notice: Vexel's window was not found: \"magnet:?xt=urn:btih:abc\"\n"
              "vexel-open: Notice: Vexel's window was not found: \"/tmp/b.metalink\"\n");
    EXPECT_TRUE(neverAccepts.running());
}

using test::frame;
using test::framesIn;

// vexel-open as a browser starts it: the link goes to the running program
// with what the browser knew of it, a link of another scheme never does, and
// the same link again within seconds (a second run, as from Firefox) is
// answered without being added twice.
TEST_F(ForwarderTest, BrowserHostHandsLinksOverWithWhatTheBrowserKnew) {
    startReceiver();
    // A link with a cookie is followed before it is handed over: a server
    // must answer, and its answer is no redirect.
    const int port = test::freeTcpPort();
    test::ChildProcess server({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                               std::to_string(port), "--directory", m_sandbox.path(".")},
                              m_sandbox.path("http.log"));
    ASSERT_TRUE(test::waitForPort(port, 10s));
    const std::string link = "http://127.0.0.1:" + std::to_string(port) + "/k";
    test::writeFile(m_sandbox.path("in"),
                    frame(R"({"type":"add","url":")" + link +
                          R"(","referer":"http://127.0.0.1/",)"
                          R"("cookie":"a=b","userAgent":"Agent/1","fileName":"k 下载.bin"})") +
                        frame(R"({"type":"add","url":"file:///etc/passwd"})"));
    const auto run = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" <\"$IN\" >\"$OUT\"",
                                      m_forwarder};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ::setenv("IN", m_sandbox.path("in").c_str(), 1);
        ::setenv("OUT", m_sandbox.path("out").c_str(), 1);
        test::ChildProcess child(argv, m_sandbox.path("err"));
        return child.waitFor(20s);
    };

    EXPECT_EQ(run({"chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"}), 0);
    auto answers = framesIn(readFile(m_sandbox.path("out")));
    ASSERT_EQ(answers.size(), 2u) << readFile(m_sandbox.path("err"));
    EXPECT_EQ(answers[0], R"({"ok":true})");
    EXPECT_NE(answers[1].find("scheme"), std::string::npos) << answers[1];
    EXPECT_EQ(run({"/m.json", "vexel@vexel.github.io"}), 0);
    answers = framesIn(readFile(m_sandbox.path("out")));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], R"({"ok":true})");

    const std::lock_guard guard(m_lock);
    ASSERT_EQ(m_paths, std::vector<std::string>{link});
    EXPECT_EQ(m_kinds[0], HandOverKind::Link);
    DownloadOptions expected;
    expected.referer = "http://127.0.0.1/";
    expected.cookie = "a=b";
    expected.userAgent = "Agent/1";
    expected.fileName = "k 下载.bin";
    EXPECT_EQ(m_options[0], expected);

    EXPECT_EQ(run({"--native-messaging", "chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}),
              2);
    EXPECT_EQ(readFile(m_sandbox.path("out")), "");
}

}  // namespace
}  // namespace vexel
