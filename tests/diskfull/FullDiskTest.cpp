// SPDX-License-Identifier: MIT
// Writes into a configuration folder on a full file system. Each test runs
// again in a private mount namespace (through unshare(1)), where a small tmpfs
// is mounted over its sandbox and filled up; skipped where no such namespace
// can be made.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "base/Logger.h"
#include "base/SettingsFile.h"
#include "core/engine/ConfStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks that a full disk leaves the settings file and the engine configuration as they were, and
// the log without half a line. Each test body is entered twice: the first run finds this variable
// unset, starts the same executable for that one test with the variable set, and judges it by exit
// status and output. In the second run SetUp mounts the small tmpfs and the body does its real
// work. The variable also keeps the second run from starting a third.
constexpr const char* kInsideVariable = "VEXEL_IN_PRIVATE_MOUNT";

bool insidePrivateMount() {
    return std::getenv(kInsideVariable) != nullptr;
}

std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the current test again inside a private mount namespace and takes over
// its verdict.
void runInPrivateMount(const test::Sandbox& sandbox) {
    // Mounting needs root rights; for another user -r maps the user to root in a new user
    // namespace, which grants them there.
    const std::vector<std::string> unshare = ::geteuid() == 0
                                                 ? std::vector<std::string>{"unshare", "-m"}
                                                 : std::vector<std::string>{"unshare", "-rm"};
    std::vector<std::string> probe = unshare;
    probe.emplace_back("true");
    // Trying the namespace with a harmless command first tells a system that forbids it, which is
    // a skip, from a test that fails inside it.
    test::ChildProcess probing(probe, sandbox.path("probe.log"));
    if (probing.waitFor(10s) != 0) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    std::vector<std::string> argv = unshare;
    // The link is resolved here, in the test process; passed on unresolved, it would name
    // whichever program opens it later.
    argv.insert(argv.end(), {"env", std::string(kInsideVariable) + "=1",
                             fs::read_symlink("/proc/self/exe").string(),
                             "--gtest_filter=" + currentTestName()});
    const std::string log = sandbox.path("inside.log");
    test::ChildProcess inside(argv, log);
    const auto status = inside.waitFor(120s);
    const std::string output = test::readFile(log);
    // A skipped test also exits with 0, so without this look at the output a tmpfs that could not
    // be mounted would pass as a success.
    if (status == 0 && output.find("[  SKIPPED ]") != std::string::npos) {
        GTEST_SKIP() << output;
    }
    EXPECT_EQ(status, 0) << output;
}

// Fills the file system that holds `folder` until not a byte more fits.
void fillUp(const std::string& folder) {
    const int fd = ::open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(64 * 1024, 'x');
    // The last block may be written only in part; single bytes then use up whatever room is left.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Inside the namespace: a 256 KiB tmpfs over the folder "config" of the sandbox.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insidePrivateMount()) {
            return;
        }
        fs::create_directory(m_folder);
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
            GTEST_SKIP() << "tmpfs cannot be mounted";
        }
        // TearDown also runs after a skip in SetUp, so this records that there is a mount to undo.
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }

    test::Sandbox m_sandbox;
    // Built from m_sandbox, so it has to be declared after it.
    const std::string m_folder = m_sandbox.path("config");
    bool m_mounted = false;
};

TEST_F(FullDisk, SettingsAndEngineConfigurationKeepTheirPreviousFiles) {
    if (!insidePrivateMount()) {
        // A skip or failure in the helper ends only the helper; this return keeps the body from
        // going on outside the namespace.
        return runInPrivateMount(m_sandbox);
    }
    const SettingsFile settings(m_folder + "/Vexel.ini");
    ASSERT_TRUE(settings.writeText("DownloadDir", "/home/user/Downloads"));
    ConfStore conf(false);
    ASSERT_TRUE(conf.set("rpc-secret", "old"));
    ASSERT_EQ(conf.save(m_folder + "/aria2.conf"), 1);
    const std::string settingsBefore = test::readFile(m_folder + "/Vexel.ini");
    const std::string confBefore = test::readFile(m_folder + "/aria2.conf");
    fillUp(m_folder);

    EXPECT_FALSE(settings.writeText("DownloadDir", std::string(8000, 'd')));
    EXPECT_FALSE(settings.writeInt("Language", 1));
    EXPECT_FALSE(SettingsFile(m_folder + "/New.ini").writeInt("Language", 1));
    // The new value is accepted in memory; only the save after it needs room on the disk.
    ASSERT_TRUE(conf.set("rpc-secret", std::string(8000, 's')));
    EXPECT_EQ(conf.save(m_folder + "/aria2.conf"), -1);

    EXPECT_EQ(test::readFile(m_folder + "/Vexel.ini"), settingsBefore);
    EXPECT_EQ(test::readFile(m_folder + "/aria2.conf"), confBefore);
    // The exact set shows that neither an empty New.ini nor a temporary file stays behind after
    // the failed writes.
    EXPECT_EQ(entriesOf(m_folder), (std::set<std::string>{"Vexel.ini", "aria2.conf", "fill"}));
}

TEST_F(FullDisk, LogKeepsWholeLinesAndWritesAgainOnceThereIsRoom) {
    if (!insidePrivateMount()) {
        return runInPrivateMount(m_sandbox);
    }
    Logger logger;
    logger.init(m_folder, "vexel_log", true);
    logger.write("before");
    fillUp(m_folder);

    // The first lines still fit in the file's last page; the long ones do not.
    for (int i = 0; i < 4; ++i) {
        // Together these are 12000 bytes, so with 4 KiB pages they cannot all fit beside "before"
        // in the page the log already holds.
        logger.write(std::string(3000, 'a' + i));
    }
    const std::string full = test::readFile(m_folder + "/vexel_log.txt");
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.back(), '\n') << "half a line was left in the log";
    EXPECT_NE(full.find(" before\n"), std::string::npos);

    fs::remove(m_folder + "/fill");
    logger.write("after");
    const std::string later = test::readFile(m_folder + "/vexel_log.txt");
    // What was in the log when the disk was full must still be its beginning, so writing again may
    // only append.
    EXPECT_EQ(later.substr(0, full.size()), full);
    EXPECT_EQ(later.substr(later.size() - 6), "after\n");
    EXPECT_EQ(entriesOf(m_folder), std::set<std::string>{"vexel_log.txt"});
}

}  // namespace
}  // namespace vexel
