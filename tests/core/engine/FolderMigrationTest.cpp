// SPDX-License-Identifier: MIT
#include <filesystem>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/engine/FolderMigration.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using Files = std::map<std::string, std::string>;

// Runs migrateOldFolder on folders built in a sandbox and compares the files on disk and the
// returned log lines with what is expected. makeOldFolder writes the old files and keeps the
// configuration text in m_conf; repointed() derives the expected new text from it and so needs
// makeOldFolder to run first. Vexel.ini and aria2.conf belong in the config folder, the other
// files in the state folder. The tests then vary the start: targets already present, a move cut
// short, links and FIFOs, and a second file system.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The regular files of a folder and their contents.
Files filesIn(const std::string& folder) {
    Files files;
    std::error_code error;
    // With the error code a missing folder gives an empty map and no exception. Entries are not
    // filtered by type, so the tests with links and FIFOs check single paths instead.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files[entry.path().filename().string()] = test::readFile(entry.path().string());
    }
    return files;
}

class FolderMigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both target folders exist before each test; the old folder is left to the test, which
        // may want it elsewhere.
        fs::create_directories(m_config);
        fs::create_directories(m_state);
    }

    // An old folder as an earlier version left it, its engine paths inside it.
    void makeOldFolder(const std::string& old) {
        fs::create_directories(old);
        // Every path inside the old folder has to be rewritten by the move. dir and rpc-secret do
        // not point there and must come through unchanged.
        m_conf = "dht-file-path=" + old + "/dht.dat\ndht-file-path6=" + old +
                 "/dht6.dat\ndir=/srv/downloads\ninput-file=" + old +
                 "/download.session\nlog=" + old + "/aria2log.txt\nrpc-secret=abcdefgh12345678\n" +
                 "save-session=" + old + "/download.session\n";
        // The content of dht.dat starts with a NUL, so its length is given; without it the string
        // would be empty. dht6.dat is named in the configuration but not created, which covers a
        // path whose file does not exist.
        for (const auto& [name, content] : Files{{"Vexel.ini", "[Vexel]\ndeveloperMode=1\n"},
                                                 {"aria2.conf", m_conf},
                                                 {"download.session", "http://x/f\n gid=1\n"},
                                                 {"dht.dat", std::string("\0dht", 4)},
                                                 {"vexel_log.txt", "new log\n"},
                                                 {"vexel_log1.txt", "old log\n"},
                                                 {"aria2log.txt", "engine log\n"}}) {
            test::writeFile(old + "/" + name, content);
        }
        ::chmod((old + "/aria2.conf").c_str(), 0600);
    }

    std::string repointed(const std::string& old) const {
        std::string text = m_conf;
        // The slash in the search keeps a folder whose name merely begins like the old one from
        // matching. Each search starts from the beginning again, which ends only because the state
        // folder does not lie inside the old one.
        for (auto at = text.find(old + "/"); at != std::string::npos; at = text.find(old + "/")) {
            // Only the folder part is replaced and the slash stays: old + "/dht.dat" becomes
            // m_state + "/dht.dat".
            text.replace(at, old.size(), m_state);
        }
        return text;
    }

    // Must stay ahead of the three paths: members are initialised in the order they are declared,
    // and those call it.
    test::Sandbox m_sandbox;
    std::string m_old = m_sandbox.path("home/.Vexel");
    std::string m_config = m_sandbox.path("config/vexel");
    std::string m_state = m_sandbox.path("state/vexel");
    // Empty until makeOldFolder has run.
    std::string m_conf;
};

TEST_F(FolderMigrationTest, MovesEveryFileOnceAndRepointsTheEngine) {
    makeOldFolder(m_old);
    // Taken first, because a successful move removes the folder.
    const Files before = filesIn(m_old);

    const std::string log = joined(migrateOldFolder(m_old, m_config, m_state));

    EXPECT_FALSE(fs::exists(m_old));
    EXPECT_EQ(filesIn(m_config),
              (Files{{"Vexel.ini", before.at("Vexel.ini")}, {"aria2.conf", repointed(m_old)}}));
    // The seven old files without the two that go to the config folder leave five.
    Files state = before;
    state.erase("Vexel.ini");
    state.erase("aria2.conf");
    EXPECT_EQ(filesIn(m_state), state);
    struct stat info {};
    ASSERT_EQ(::stat((m_config + "/aria2.conf").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it holds the RPC secret";
    for (const auto& [name, content] : before) {
        const std::string folder = name == "Vexel.ini" || name == "aria2.conf" ? m_config : m_state;
        EXPECT_THAT(log, HasSubstr("moved " + m_old + "/" + name + " to " + folder + "/" + name));
    }
    EXPECT_THAT(log, HasSubstr("aria2.conf input-file now " + m_state + "/download.session"));
    EXPECT_THAT(log, HasSubstr("removed the empty folder " + m_old));

    // The next start finds nothing to do.
    EXPECT_TRUE(migrateOldFolder(m_old, m_config, m_state).empty());
    // The second run must not touch what the first one put in place.
    EXPECT_EQ(filesIn(m_state), state);
}

TEST_F(FolderMigrationTest, KeepsBothWhereTheTargetExists) {
    makeOldFolder(m_old);
    // The contents differ from the old files, so the checks can tell which of the two survived.
    test::writeFile(m_config + "/Vexel.ini", "[Vexel]\nupnp=0\n");
    test::writeFile(m_state + "/download.session", "newer session\n");

    const auto log = joined(migrateOldFolder(m_old, m_config, m_state));

    EXPECT_EQ(test::readFile(m_config + "/Vexel.ini"), "[Vexel]\nupnp=0\n");
    EXPECT_EQ(test::readFile(m_state + "/download.session"), "newer session\n");
    // Exactly the two files with an occupied target stay; the other five have left.
    EXPECT_EQ(filesIn(m_old), (Files{{"Vexel.ini", "[Vexel]\ndeveloperMode=1\n"},
                                     {"download.session", "http://x/f\n gid=1\n"}}));
    EXPECT_THAT(log, HasSubstr("kept " + m_old + "/Vexel.ini, " + m_config + "/Vexel.ini"));
    EXPECT_THAT(log, HasSubstr("kept " + m_old + "/download.session"));
    // The engine goes on with the session that stayed behind.
    const std::string conf = test::readFile(m_config + "/aria2.conf");
    EXPECT_THAT(conf, HasSubstr("input-file=" + m_old + "/download.session\n"));
    EXPECT_THAT(conf, HasSubstr("save-session=" + m_old + "/download.session\n"));
    // Repointing is decided path by path: dht.dat did move, so its line changes while the session
    // lines keep the old folder.
    EXPECT_THAT(conf, HasSubstr("dht-file-path=" + m_state + "/dht.dat\n"));
}

TEST_F(FolderMigrationTest, AMoveCutShortIsFinishedNextTime) {
    makeOldFolder(m_old);
    // A crash after the session was moved, and while dht.dat was being copied.
    fs::rename(m_old + "/download.session", m_state + "/download.session");
    // The half copy has a name of its own, so it must not be taken for a finished dht.dat. The
    // whole content is expected below.
    test::writeFile(m_state + "/dht.dat.part", "half");

    migrateOldFolder(m_old, m_config, m_state);

    EXPECT_FALSE(fs::exists(m_old));
    // The session lines are repointed although the session itself was not moved in this run; it
    // already lay in the state folder.
    EXPECT_EQ(test::readFile(m_config + "/aria2.conf"), repointed(m_old));
    EXPECT_EQ(test::readFile(m_state + "/dht.dat"), std::string("\0dht", 4));
    EXPECT_EQ(test::readFile(m_state + "/download.session"), "http://x/f\n gid=1\n");
}

TEST_F(FolderMigrationTest, LinksAndFifosStayBehindAndALinkedConfIsCopied) {
    makeOldFolder(m_old);
    const std::string outside = m_sandbox.path("outside.txt");
    const std::string kept = m_sandbox.path("kept.conf");
    test::writeFile(outside, "not Vexel's\n");
    test::writeFile(kept, m_conf);
    // The log a link to a file elsewhere, the session a FIFO (its writer
    // gone), aria2.conf a link to the user's own copy.
    for (const char* name : {"vexel_log.txt", "download.session", "aria2.conf"}) {
        fs::remove(m_old + "/" + name);
    }
    fs::create_symlink(outside, m_old + "/vexel_log.txt");
    // Opening a FIFO for reading normally blocks until a writer comes, so treating it like a plain
    // file would hang the test.
    ASSERT_EQ(::mkfifo((m_old + "/download.session").c_str(), 0600), 0);
    fs::create_symlink(kept, m_old + "/aria2.conf");

    const std::string log = joined(migrateOldFolder(m_old, m_config, m_state));

    EXPECT_TRUE(fs::is_symlink(m_old + "/vexel_log.txt"));
    EXPECT_TRUE(fs::is_fifo(m_old + "/download.session"));
    // symlink_status does not follow links, so a link carried over would be noticed even if its
    // target were missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_state + "/vexel_log.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_state + "/download.session")));
    EXPECT_THAT(log, HasSubstr("kept " + m_old + "/vexel_log.txt, not a regular file"));
    EXPECT_THAT(log, HasSubstr("kept " + m_old + "/download.session, not a regular file"));
    // The file behind the link keeps its content: neither the link nor its target was taken along.
    EXPECT_EQ(test::readFile(outside), "not Vexel's\n");
    // The conf is a file of its own now, owner-only; the session stayed, so
    // the engine is still pointed at it.
    EXPECT_FALSE(fs::is_symlink(m_config + "/aria2.conf"));
    EXPECT_EQ(fs::status(m_config + "/aria2.conf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(test::readFile(m_config + "/aria2.conf"),
                HasSubstr("input-file=" + m_old + "/download.session\n"));
}

TEST_F(FolderMigrationTest, AFifoInPlaceOfTheConfStaysBehind) {
    makeOldFolder(m_old);
    fs::remove(m_old + "/aria2.conf");
    ASSERT_EQ(::mkfifo((m_old + "/aria2.conf").c_str(), 0600), 0);

    const std::string log = joined(migrateOldFolder(m_old, m_config, m_state));

    EXPECT_TRUE(fs::is_fifo(m_old + "/aria2.conf"));
    // No file may appear at the target, not even an empty one that a later start would take for
    // the configuration.
    EXPECT_FALSE(fs::exists(m_config + "/aria2.conf"));
    EXPECT_THAT(log, HasSubstr("cannot move " + m_old + "/aria2.conf"));
    EXPECT_TRUE(fs::exists(m_state + "/download.session")) << "the other files still move";
}

TEST_F(FolderMigrationTest, MovesAcrossFileSystems) {
    struct stat shm {};
    struct stat tmp {};
    // Compares device numbers: on a single file system a rename is enough, and the copying this
    // test is about would not be needed.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(m_sandbox.root().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    test::Sandbox other;
    // Borrows the name of the second sandbox's root, so that the folder in the shared /dev/shm has
    // a name of its own.
    const std::string old = "/dev/shm/" + fs::path(other.root()).filename().string() + "-Vexel";
    makeOldFolder(old);
    const Files before = filesIn(old);

    const auto lines = migrateOldFolder(old, m_config, m_state);

    EXPECT_FALSE(fs::exists(old)) << joined(lines);
    EXPECT_EQ(filesIn(m_config).at("aria2.conf"), repointed(old));
    EXPECT_EQ(filesIn(m_state).at("dht.dat"), before.at("dht.dat"));
    // Seven files less the two in the config folder make five; a leftover partial copy would raise
    // the count.
    EXPECT_EQ(filesIn(m_state).size(), before.size() - 2) << "no temporary copies left";
    // Contains compares whole lines, so this also fixes the exact wording of a log line, which
    // HasSubstr does not.
    EXPECT_THAT(lines, Contains("Folder move: moved " + old + "/download.session to " + m_state +
                                "/download.session"));
    // The folder lies outside both sandboxes, so the test removes it here. If the migration
    // already did, this does nothing.
    fs::remove_all(old);
}

}  // namespace
}  // namespace vexel
