// SPDX-License-Identifier: MIT
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/engine/ConfStore.h"
#include "core/engine/EngineConfig.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using test::readFile;
using test::Sandbox;
using test::writeFile;

// The file a first start writes: {C} is the configuration folder, {D} the
// download folder, {S} the secret, {T} the default tracker list.
constexpr const char* kFirstStart =
    "bt-enable-lpd=true\r\n"
    "bt-seed-unverified=true\r\n"
    "bt-tracker={T}\r\n"
    "check-integrity=true\r\n"
    "continue=true\r\n"
    "dht-file-path={C}/dht.dat\r\n"
    "dht-file-path6={C}/dht6.dat\r\n"
    "dht-listen-port=5800\r\n"
    "dir={D}\r\n"
    "disable-ipv6=false\r\n"
    "enable-dht=true\r\n"
    "enable-dht6=true\r\n"
    "enable-peer-exchange=true\r\n"
    "enable-rpc=true\r\n"
    "listen-port=4388\r\n"
    "max-concurrent-downloads=10\r\n"
    "max-connection-per-server=16\r\n"
    "peer-agent=Transmission/2.77\r\n"
    "peer-id-prefix=-TR2770-\r\n"
    "rpc-allow-origin-all=true\r\n"
    "rpc-listen-all=false\r\n"
    "rpc-listen-port=2800\r\n"
    "rpc-secret={S}\r\n"
    "rpc-secure=false\r\n"
    "save-session={C}/download.session\r\n"
    "save-session-interval=60\r\n"
    "seed-time=43200\r\n"
    "split=5\r\n";

// Goes on searching behind the inserted text, so a replacement that contains the placeholder is
// not replaced again. `from` must not be empty: an empty text is found at every position, and the
// loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The first-start file with some lines changed: a value replaces the line of
// that name, or adds it in name order; an empty value removes the line.
std::string expectedFile(const std::map<std::string, std::string>& changes) {
    // The map sorts by name, which is the order of the lines in the written file, so added options
    // fall into place by themselves.
    std::map<std::string, std::string> lines;
    std::string text = kFirstStart;
    // Relies on each line of kFirstStart ending in CR LF; that is why the result of find needs no
    // check for npos.
    for (std::size_t at = 0; at < text.size();) {
        const auto end = text.find("\r\n", at);
        const auto line = text.substr(at, end - at);
        const auto equal = line.find('=');
        // Splits at the first equal sign only, so a value may contain further ones.
        lines[line.substr(0, equal)] = line.substr(equal + 1);
        at = end + 2;
    }
    for (const auto& [name, value] : changes) {
        // An empty value can mean removal because the written file has no options without a value:
        // "noname=" in the table below is dropped.
        if (value.empty()) {
            lines.erase(name);
        } else {
            lines[name] = value;
        }
    }
    std::string out;
    for (const auto& [name, value] : lines) {
        out += name + "=" + value + "\r\n";
    }
    return out;
}

// Start-up's input with every file in `folder`.
EngineConfigInput inputIn(const std::string& folder) {
    // The ports and the developer mode keep the defaults of the structure; tests that need others
    // set them afterwards.
    EngineConfigInput input;
    input.confPath = folder + "/aria2.conf";
    input.stateDir = folder;
    input.engineLogPath = folder + "/aria2log.txt";
    input.downloadDir = folder;
    return input;
}

// One row of the table below. The texts may contain {C}, {D} and {E}, because the real folders are
// known only when the test runs.
struct PrepareCase {
    const char* name;
    const char* existing;  // nullptr: no file yet
    bool developerMode;
    bool sessionFile;
    // Differences from the first-start file, as expectedFile takes them. An empty map means that
    // the result equals a first start, whatever was in the file before.
    std::map<std::string, std::string> changes;
    const char* downloadDir;  // the folder start-up goes on with
};

class PrepareTest : public ::testing::TestWithParam<PrepareCase> {
protected:
    // {S} and {T} are not replaced here: the secret is known only after prepare() has returned it.
    std::string fill(const std::string& text) const {
        return replaceAll(replaceAll(replaceAll(text, "{C}", configDir), "{D}", downloadDir), "{E}",
                          engineDir);
    }

    // Declared first, since the three paths below are made from it.
    Sandbox sandbox;
    std::string configDir = sandbox.path("config dir");
    std::string downloadDir = sandbox.path("Download");
    std::string engineDir = sandbox.path("engine downloads");
};

TEST_P(PrepareTest, WritesTheExpectedFile) {
    const PrepareCase& c = GetParam();
    // All three folders must exist: a configured folder that is missing is replaced, so without
    // {E} the case that keeps an existing folder would fail.
    std::filesystem::create_directories(configDir);
    std::filesystem::create_directories(downloadDir);
    std::filesystem::create_directories(engineDir);
    EngineConfigInput input = inputIn(configDir);
    input.downloadDir = downloadDir;
    input.developerMode = c.developerMode;
    if (c.existing != nullptr) {
        // The placeholders are filled in but the line endings stay as given, so the cases cover
        // files with LF as well as with CR LF.
        writeFile(input.confPath, fill(c.existing));
    }
    if (c.sessionFile) {
        // The file is empty; its presence alone decides whether input-file is written.
        writeFile(configDir + "/download.session", "");
    }

    // Also changes its argument: downloadDir holds the folder to go on with afterwards, which the
    // last check of this test compares.
    const std::string secret = EngineConfig::prepare(input);

    std::map<std::string, std::string> changes;
    for (const auto& [name, value] : c.changes) {
        changes[name] = fill(value);
    }
    // The returned secret is put into the expected text, so the test also demands that the file
    // holds the same secret that the caller gets. With "rpc-secret=abc" in the file no change
    // needs to be listed for it.
    const std::string expected = replaceAll(replaceAll(fill(expectedFile(changes)), "{S}", secret),
                                            "{T}", EngineConfig::defaultTrackerList());
    // The whole file is compared, so order, line endings and lines that should have gone are
    // checked too.
    EXPECT_EQ(readFile(input.confPath), expected);
    EXPECT_EQ(input.downloadDir, fill(c.downloadDir));
}

// In these rows an empty value, as in "input-file=" or "bt-tracker=", counts as not set and gets
// the default. Forced options lose the user's value, while others such as split keep it. The row
// with a file as dir points to aria2.conf itself, which exists by then. The first member becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EngineConfig, PrepareTest,
    ::testing::Values(
        PrepareCase{"FirstStart", nullptr, false, false, {}, "{D}"},
        PrepareCase{"ForcedValuesOverwritten",
                    "rpc-listen-port=6800\nenable-rpc=false\nrpc-listen-all=true\n"
                    "rpc-secure=true\nlisten-port=1\ndht-listen-port=2\n",
                    false,
                    false,
                    {},
                    "{D}"},
        PrepareCase{"SpacesAroundEqualSign",
                    "split = 8\n  continue  =  false \n",
                    false,
                    false,
                    {{"split", "8"}, {"continue", "false"}},
                    "{D}"},
        PrepareCase{"CommentsAndBareLinesDroppedUnknownKept",
                    "# a comment\n#split=3\njust words\n=novalue\nnoname=\nfoo=bar\n",
                    false,
                    false,
                    {{"foo", "bar"}},
                    "{D}"},
        PrepareCase{
            "FirstOccurrenceWins", "split=7\nsplit=9\n", false, false, {{"split", "7"}}, "{D}"},
        PrepareCase{"OwnCrLfFileReadBack",
                    "split=3\r\nfoo=bar baz\r\n",
                    false,
                    false,
                    {{"split", "3"}, {"foo", "bar baz"}},
                    "{D}"},
        PrepareCase{"UserValuesKept",
                    "max-concurrent-downloads=3\nseed-time=0\nrpc-secret=abc\n",
                    false,
                    false,
                    {{"max-concurrent-downloads", "3"}, {"seed-time", "0"}},
                    "{D}"},
        PrepareCase{"ExistingDirKept", "dir={E}\n", false, false, {{"dir", "{E}"}}, "{E}"},
        PrepareCase{"MissingDirReplaced", "dir={C}/gone\n", false, false, {}, "{D}"},
        PrepareCase{"DirThatIsAFileReplaced", "dir={C}/aria2.conf\n", false, false, {}, "{D}"},
        PrepareCase{"SessionFilePresent",
                    "input-file=\n",
                    false,
                    true,
                    {{"input-file", "{C}/download.session"}},
                    "{D}"},
        PrepareCase{
            "SessionNamesKeptWhenBothSet",
            "input-file=/elsewhere/in.session\nsave-session=/elsewhere/out.session\n",
            false,
            true,
            {{"input-file", "/elsewhere/in.session"}, {"save-session", "/elsewhere/out.session"}},
            "{D}"},
        PrepareCase{"SaveSessionMissingInputFileKept",
                    "input-file=/elsewhere/in.session\n",
                    false,
                    false,
                    {{"input-file", "/elsewhere/in.session"}},
                    "{D}"},
        PrepareCase{"EmptyTrackerListGetsDefault", "bt-tracker=\n", false, false, {}, "{D}"},
        PrepareCase{
            "LogDroppedWithoutDeveloperMode", "log=/old/aria2log.txt\n", false, false, {}, "{D}"},
        PrepareCase{"LogWrittenInDeveloperMode",
                    nullptr,
                    true,
                    false,
                    {{"log", "{C}/aria2log.txt"}},
                    "{D}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineConfigTest, SecretIsGeneratedOnceAndKept) {
    Sandbox sandbox;
    EngineConfigInput input = inputIn(sandbox.root());
    const std::string secret = EngineConfig::prepare(input);
    const std::string builtIn = VEXEL_DEFAULT_RPC_SECRET;
    // The build decides which case applies: without a built-in secret a new one of 16 small
    // letters is made, otherwise the built-in one is used.
    if (builtIn.empty()) {
        EXPECT_TRUE(std::regex_match(secret, std::regex("[a-z]{16}"))) << secret;
    } else {
        EXPECT_EQ(secret, builtIn);
    }
    // The second call finds the secret in the file written by the first. A new one here would lock
    // out clients that still use the old one.
    EXPECT_EQ(EngineConfig::prepare(input), secret);

    ConfStore conf(false);
    ASSERT_TRUE(conf.load(input.confPath));
    EXPECT_EQ(conf.get("rpc-secret"), secret);
}

TEST(EngineConfigTest, SecretFromTheFileWins) {
    Sandbox sandbox;
    EngineConfigInput input = inputIn(sandbox.root());
    // The spaces inside the value belong to the secret; only those around name and value are cut
    // off.
    writeFile(input.confPath, "rpc-secret=my own secret\n");
    EXPECT_EQ(EngineConfig::prepare(input), "my own secret");
}

TEST(EngineConfigTest, FileIsOwnerOnlyWhenCreatedAndRewritten) {
    Sandbox sandbox;
    EngineConfigInput input = inputIn(sandbox.root());
    // Asks the file system anew at each call, and the mask leaves only the permission bits,
    // without the file type that st_mode also holds.
    const auto mode = [&] {
        struct stat info {};
        ::stat(input.confPath.c_str(), &info);
        return info.st_mode & 0777;
    };
    EngineConfig::prepare(input);
    EXPECT_EQ(mode(), 0600u);

    ::chmod(input.confPath.c_str(), 0644);
    // The file has just been opened to group and others, so this call must narrow the mode again
    // and not merely keep what it finds.
    EngineConfig::prepare(input);
    EXPECT_EQ(mode(), 0600u);
}

TEST(EngineConfigTest, PortsFromUpnpAreWritten) {
    Sandbox sandbox;
    EngineConfigInput input = inputIn(sandbox.root());
    // Both differ from the defaults 4388 and 5800, so the file can only have them from the input.
    input.listenPort = 4390;
    input.dhtListenPort = 5802;
    EngineConfig::prepare(input);
    ConfStore conf(false);
    conf.load(input.confPath);
    EXPECT_EQ(conf.get("listen-port"), "4390");
    EXPECT_EQ(conf.get("dht-listen-port"), "5802");
}

TEST(EngineConfigTest, DefaultTrackerListHasSeventeenUdpTrackers) {
    const std::string list = EngineConfig::defaultTrackerList();
    // The exact length notices a lost or added character that the pattern below would let through.
    EXPECT_EQ(list.size(), 575u);
    // The second group is the port; the first is only the repeated part of the address.
    const std::regex tracker(R"(udp://(\d{1,3}\.){3}\d{1,3}:(\d+)/announce)");
    std::set<std::string> ports;
    std::set<std::string_view> distinct;
    for (const std::string_view entry : EngineConfig::kDefaultTrackers) {
        // The entries are string views, so the match type is spelled out for their iterators;
        // std::smatch works on std::string only.
        std::match_results<std::string_view::const_iterator> match;
        ASSERT_TRUE(std::regex_match(entry.begin(), entry.end(), match, tracker)) << entry;
        ports.insert(match[2]);
        distinct.insert(entry);
    }
    // A set drops duplicates, so 17 here means 17 different trackers.
    EXPECT_EQ(distinct.size(), 17u);
    EXPECT_EQ(ports, (std::set<std::string>{"6969", "1337", "2710", "451", "80"}));
}

TEST(ConfStoreTest, RefusesTextThatWouldAddAnotherOption) {
    ConfStore conf(false);
    // Written as it is, this value would end its line early, and the rest would be read back as an
    // option of its own that names a program to run.
    EXPECT_FALSE(conf.set("bt-tracker", "udp://a/announce\non-download-complete=/tmp/x.sh"));
    // A lone carriage return is refused too, being part of the line ending.
    EXPECT_FALSE(conf.set("split", "5\r"));
    // The line would be "a=b=c" and would be read back as option "a" with the value "b=c".
    EXPECT_FALSE(conf.set("a=b", "c"));
    // A name that starts with # would turn the line into a comment at the next load.
    EXPECT_FALSE(conf.set("#split", "5"));
    EXPECT_FALSE(conf.set("", "5"));
    EXPECT_TRUE(conf.options().empty());
    // These characters are harmful only in a name: reading splits at the first equal sign, and #
    // begins a comment only at the start of a line.
    EXPECT_TRUE(conf.set("dir", "/home/me/a=b #c"));
    EXPECT_EQ(conf.get("dir"), "/home/me/a=b #c");
}

TEST(ConfStoreTest, MissingFileAndUnwritableFolder) {
    Sandbox sandbox;
    ConfStore conf(false);
    conf.set("split", "5");
    // A failed load leaves the options set before as they were.
    EXPECT_FALSE(conf.load(sandbox.path("missing.conf")));
    EXPECT_EQ(conf.get("split"), "5");
    EXPECT_FALSE(conf.find("dir").has_value());
    // A missing folder is not created; the save reports -1, against 1 for a file that was written.
    EXPECT_EQ(conf.save(sandbox.path("no such folder/aria2.conf")), -1);
    EXPECT_EQ(conf.save(sandbox.path("aria2.conf")), 1);
    EXPECT_EQ(readFile(sandbox.path("aria2.conf")), "split=5\r\n");
}

}  // namespace
}  // namespace vexel
