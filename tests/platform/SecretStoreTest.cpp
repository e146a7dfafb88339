// SPDX-License-Identifier: MIT
// The engine secrets in a real GNOME Keyring on a private session bus, in the
// fallback file when no Secret Service is there, and behind a bus name that
// never answers.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/DesktopSecretStore.h"
#include "platform/linux/SecretFile.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Characters a line-based file or a C string handling could break.
const std::string kSecret = "s3cr=t line\nnext \xc3\xa9 #token";

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bus = std::make_unique<test::PrivateBus>(m_sandbox.root());
        ASSERT_FALSE(m_bus->address().empty());
        // libsecret reaches the session bus named here, so only the test's bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().c_str(), 1);
        std::filesystem::create_directories(m_settings);
    }

    // The settings folder holds the secret in no file, under any name.
    bool secretInSettingsFolder() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_settings)) {
            if (entry.is_regular_file() &&
                test::readFile(entry.path()).find(kSecret) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    test::Sandbox m_sandbox;
    std::unique_ptr<test::PrivateBus> m_bus;
    std::string m_settings = m_sandbox.path("config/vexel");
};

TEST_F(SecretStoreTest, KeyringKeepsTheSecretOutOfTheSettingsFolder) {
    // --unlock reads the login keyring's password on stdin and creates it.
    test::writeFile(m_sandbox.path("keyring-password"), "test");
    ASSERT_TRUE(m_bus->startService({"sh", "-c",
                                     "exec gnome-keyring-daemon --foreground --unlock "
                                     "--components=secrets < " +
                                         m_sandbox.path("keyring-password")},
                                    "org.freedesktop.secrets", "gnome-keyring"));

    DesktopSecretStore writer(m_settings);
    ASSERT_TRUE(writer.usesSecretService());
    ASSERT_TRUE(writer.store("engine-1", "Home server", kSecret));
    ASSERT_TRUE(writer.store("engine-2", "Office", "other"));

    DesktopSecretStore reader(m_settings);
    EXPECT_EQ(reader.lookup("engine-1"), kSecret);
    EXPECT_EQ(reader.lookup("engine-2"), "other");
    EXPECT_EQ(reader.lookup("engine-3"), std::nullopt);
    EXPECT_FALSE(secretInSettingsFolder());

    EXPECT_TRUE(reader.remove("engine-1"));
    EXPECT_EQ(writer.lookup("engine-1"), std::nullopt);
    EXPECT_EQ(writer.lookup("engine-2"), "other");
}

TEST_F(SecretStoreTest, WithoutSecretServiceAnOwnerOnlyFileHoldsTheSecret) {
    DesktopSecretStore writer(m_settings);
    EXPECT_FALSE(writer.usesSecretService());
    // With no umask to narrow it, a file created open and chmod'ed later
    // would be world-readable at first.
    const mode_t previous = ::umask(0);
    const bool stored = writer.store("engine-1", "Home server", kSecret);
    ::umask(previous);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(writer.store("engine-2", "Office", "other"));

    struct stat info {};
    ASSERT_EQ(::stat((m_settings + "/engine-secrets").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    DesktopSecretStore reader(m_settings);
    EXPECT_EQ(reader.lookup("engine-1"), kSecret);
    EXPECT_TRUE(reader.remove("engine-1"));
    EXPECT_EQ(writer.lookup("engine-1"), std::nullopt);
    EXPECT_EQ(writer.lookup("engine-2"), "other");
    EXPECT_TRUE(reader.remove("engine-2"));
    EXPECT_FALSE(std::filesystem::exists(m_settings + "/engine-secrets"));
}

TEST(SecretFileTest, AFileOpenToOthersIsTightenedAndNoLinkOrFifoIsRead) {
    test::Sandbox sandbox;
    const std::string path = sandbox.path("engine-secrets");
    // "secret" in base64.
    test::writeFile(path, "engine-1=c2VjcmV0\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(SecretFile(path).lookup("engine-1"), "secret");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link to a file elsewhere is not followed, nor its mode changed there.
    const std::string elsewhere = sandbox.path("elsewhere");
    test::writeFile(elsewhere, "engine-1=c2VjcmV0\n");
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    const std::string link = sandbox.path("linked-secrets");
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    EXPECT_EQ(SecretFile(link).lookup("engine-1"), std::nullopt);
    ASSERT_EQ(::stat(elsewhere.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A FIFO would keep the lookup waiting for a writer.
    const std::string fifo = sandbox.path("fifo-secrets");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SecretFile(fifo).lookup("engine-1"), std::nullopt);
}

TEST_F(SecretStoreTest, SilentSecretServiceCostsNoMoreThanTheLimit) {
    // Owns the Secret Service's name and never reads a message.
    ASSERT_TRUE(m_bus->startService({"/usr/bin/python3", "-c",
                                     "import dbus, time\n"
                                     "dbus.SessionBus().request_name('org.freedesktop.secrets')\n"
                                     "time.sleep(3600)\n"},
                                    "org.freedesktop.secrets", "silent-service"));

    constexpr auto kLimit = std::chrono::milliseconds(500);
    // Room for the file write and a busy machine, far below D-Bus's 25 s.
    constexpr auto kBound = std::chrono::milliseconds(2000);
    DesktopSecretStore store(m_settings, kLimit);
    const auto timed = [](const auto& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(timed([&] { EXPECT_FALSE(store.usesSecretService()); }), kBound);
    EXPECT_LT(timed([&] { EXPECT_TRUE(store.store("engine-1", "Home server", kSecret)); }), kBound);
    EXPECT_LT(timed([&] { EXPECT_EQ(store.lookup("engine-1"), kSecret); }), kBound);
    EXPECT_LT(timed([&] { EXPECT_TRUE(store.remove("engine-1")); }), kBound);
}

}  // namespace
}  // namespace vexel
