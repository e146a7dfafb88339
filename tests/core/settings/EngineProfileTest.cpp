// SPDX-License-Identifier: MIT
// Engine profiles: the values' rules, the engines file and the secrets beside
// it, in the owner-only secret file on a private bus without a Secret Service.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/settings/EngineProfileStore.h"
#include "platform/linux/DesktopSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Without its colons this is 64 hex digits, 4 + 60, in mixed case, so it exercises both parts of
// the normalising.
const std::string kPin = "AB:CD:" + std::string(60, 'e');
// 64 times "é": 128 bytes, 64 characters.
const std::string kTwoByteName = [] {
    std::string name;
    for (int i = 0; i < 64; ++i) {
        name += "\xc3\xa9";
    }
    return name;
}();

// `entries` goes in as raw JSON, without escaping: the caller supplies whole objects with the
// commas between them.
std::string enginesFile(const std::string& entries) {
    return R"({"current": "local", "engines": [)" + entries + "]}";
}

// Everything but the name and host keeps its default, so a test sets only the member it is about.
EngineProfile remote(const std::string& name, const std::string& host) {
    EngineProfile profile;
    profile.name = name;
    profile.host = host;
    return profile;
}

TEST(EngineProfileTest, LoopbackAndPlainTextWarning) {
    const std::pair<const char*, bool> hosts[] = {
        {"localhost", true},   {"LocalHost", true},  {"127.0.0.1", true},
        {"127.255.3.4", true}, {"::1", true},        {"[::1]", true},
        {"10.200.0.2", false}, {"128.0.0.1", false}, {"localhost.example", false},
        {"nas", false},        {"::2", false},       {"", false},
    };
    for (const auto& [host, loopback] : hosts) {
        EXPECT_EQ(isLoopbackHost(host), loopback) << host;
        // With TLS off the warning is the exact opposite of loopback; turning TLS on below removes
        // it for every host in the table.
        EngineProfile plain = remote("n", host);
        EXPECT_EQ(needsPlainTextWarning(plain), !loopback) << host;
        plain.tls = true;
        EXPECT_FALSE(needsPlainTextWarning(plain)) << host;
    }
}

TEST(EngineProfileTest, ValidationGivesTheReason) {
    // The file has to exist for the "CA file" case. A lone header line is enough there: validation
    // accepts it without a complete certificate.
    const std::string caFile = ::testing::TempDir() + "/engine-ca.pem";
    test::writeFile(caFile, "-----BEGIN CERTIFICATE-----\n");
    EngineProfileList list;
    // The "taken name" case collides with this entry. "This computer" is taken without being
    // added, as the list starts with the local engine.
    ASSERT_TRUE(list.add(remote("NAS", "nas.local")));

    struct Case {
        const char* label;
        EngineProfile profile;
        std::optional<EngineProfileProblem> problem;
    };
    // Takes the profile by value, so each case changes its own copy and `base` stays valid for the
    // next.
    const auto with = [](EngineProfile profile, auto change) {
        change(profile);
        return profile;
    };
    const EngineProfile base = remote("Seedbox", "seed.example.net");
    // The two-byte name is 128 bytes long and still passes, so the limit of 64 counts characters.
    // The fingerprint cases leave TLS off: a malformed pin is refused even while it would not be
    // used.
    const Case cases[] = {
        {"plain", base, std::nullopt},
        {"IPv4", remote("a", "10.200.0.2"), std::nullopt},
        {"IPv6", remote("a", "fd00::2"), std::nullopt},
        {"bracketed IPv6", remote("a", "[fd00::2]"), std::nullopt},
        {"blank name", remote("  ", "h"), EngineProfileProblem::EmptyName},
        {"64 characters", remote(std::string(64, 'n'), "h"), std::nullopt},
        {"64 two-byte characters", remote(kTwoByteName, "h"), std::nullopt},
        {"65 characters", remote(std::string(65, 'n'), "h"), EngineProfileProblem::LongName},
        {"taken name", remote("NAS", "h"), EngineProfileProblem::DuplicateName},
        {"local name", remote("This computer", "h"), EngineProfileProblem::DuplicateName},
        {"no host", remote("a", ""), EngineProfileProblem::EmptyHost},
        {"scheme", remote("a", "http://nas"), EngineProfileProblem::BadHost},
        {"host:port", remote("a", "nas:6800"), EngineProfileProblem::BadHost},
        {"space", remote("a", "my nas"), EngineProfileProblem::BadHost},
        {"slash", remote("a", "nas/jsonrpc"), EngineProfileProblem::BadHost},
        {"port 0", with(base, [](auto& p) { p.port = 0; }), EngineProfileProblem::BadPort},
        {"port 65536", with(base, [](auto& p) { p.port = 65536; }), EngineProfileProblem::BadPort},
        {"port 65535", with(base, [](auto& p) { p.port = 65535; }), std::nullopt},
        {"CA file",
         with(base,
              [&](auto& p) {
                  p.tls = true;
                  p.trust = EngineTrust::CertificateFile;
                  p.caFile = caFile;
              }),
         std::nullopt},
        {"missing CA file",
         with(base,
              [&](auto& p) {
                  p.tls = true;
                  p.trust = EngineTrust::CertificateFile;
                  p.caFile = caFile + ".missing";
              }),
         EngineProfileProblem::UnreadableCaFile},
        {"no CA file chosen",
         with(base,
              [](auto& p) {
                  // `caFile` keeps its default here: choosing this kind of trust without naming a
                  // file is refused with the same reason as a missing file.
                  p.tls = true;
                  p.trust = EngineTrust::CertificateFile;
              }),
         EngineProfileProblem::UnreadableCaFile},
        {"pin with colons", with(base, [](auto& p) { p.fingerprint = kPin; }), std::nullopt},
        {"pin too short", with(base, [](auto& p) { p.fingerprint = std::string(63, 'a'); }),
         EngineProfileProblem::BadFingerprint},
        {"pin not hex", with(base, [](auto& p) { p.fingerprint = std::string(64, 'g'); }),
         EngineProfileProblem::BadFingerprint},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(list.validate(each.profile), each.problem) << each.label;
        // Each case is added to a copy. Several cases share the name "a", and in one common list
        // the second of them would fail as a duplicate.
        EngineProfileList added = list;
        // add() has to agree with validate(): an id comes back exactly when no problem was
        // reported.
        EXPECT_EQ(added.add(each.profile).has_value(), !each.problem) << each.label;
    }
    // "AB:CD:" becomes "abcd": colons dropped, letters in lower case.
    EXPECT_EQ(normalisedFingerprint(kPin), "abcd" + std::string(60, 'e'));
}

TEST(EngineProfileTest, ThisComputerStaysFirstAndFixed) {
    EngineProfileList list;
    // A new list is never empty; the local engine is its first entry.
    ASSERT_EQ(list.profiles().size(), 1u);
    EXPECT_TRUE(list.profiles()[0].isLocal());
    const auto id = list.add(remote("NAS", "nas"));
    ASSERT_TRUE(id);
    EXPECT_NE(*id, EngineProfile::kLocalId);
    // Two engines may share a host. Only the name has to differ, and each gets an id of its own.
    EXPECT_NE(list.add(remote("NAS 2", "nas")), id);

    EXPECT_FALSE(list.remove(EngineProfile::kLocalId));
    // This is a copy, so the refused update must leave the stored host as it was, which the checks
    // below confirm.
    EngineProfile local = list.profiles()[0];
    local.host = "nas";
    EXPECT_FALSE(list.update(local));
    EXPECT_TRUE(list.profiles()[0].isLocal());
    EXPECT_EQ(list.profiles()[0].host, "127.0.0.1");

    // An unknown id is refused. Removing the current engine is allowed, and the choice then falls
    // back to this computer, so the current id names an engine in the list.
    EXPECT_FALSE(list.setCurrentId("nothing"));
    ASSERT_TRUE(list.setCurrentId(*id));
    ASSERT_TRUE(list.remove(*id));
    EXPECT_EQ(list.currentId(), EngineProfile::kLocalId);
}

// A port is an integer from 1 to 65535 as written: a larger one is not
// wrapped into range, and neither text nor a fraction is taken for one.
TEST(EngineProfileTest, PortsOutsideTheRangeAreRefusedHoweverWritten) {
    // Cut to 32 bits, the two commented values would become 46800 and 6800, both plausible ports.
    // 18446744073709551615 is 2^64 - 1, which turns into -1 as a signed 64-bit number. A missing
    // port means the default, while an explicit null is refused.
    const std::pair<const char*, std::optional<int>> ports[] = {
        {R"("port": 1,)", 1},
        {R"("port": 65535,)", 65535},
        {"", EngineProfile::kDefaultPort},
        {R"("port": 4295014096,)", std::nullopt},   // 2^32 + 46800
        {R"("port": -4294960496,)", std::nullopt},  // 6800 - 2^32
        {R"("port": 18446744073709551615,)", std::nullopt},
        {R"("port": 65536,)", std::nullopt},
        {R"("port": 0,)", std::nullopt},
        {R"("port": -1,)", std::nullopt},
        {R"("port": 6800.5,)", std::nullopt},
        {R"("port": 1e300,)", std::nullopt},
        {R"("port": "6800",)", std::nullopt},
        {R"("port": null,)", std::nullopt},
    };
    for (const auto& [member, kept] : ports) {
        // `member` brings its own trailing comma, so the case without a port still gives valid
        // JSON.
        const EngineProfileList list = EngineProfileList::fromJson(enginesFile(
            std::string(R"({"id": "e1", "name": "NAS", )") + member + R"( "host": "nas"})"));
        const EngineProfile* nas = list.find("e1");
        // An engine with a bad port is not found at all; it does not fall back to the default
        // port, which could point at a different service.
        EXPECT_EQ(nas != nullptr, kept.has_value()) << member;
        if (nas != nullptr && kept) {
            EXPECT_EQ(nas->port, *kept) << member;
        }
    }
}

TEST(EngineProfileTest, LongNamesAreCutWhenRead) {
    // The second name has 66 characters, 64 times "é" and then "étc", and keeps the first 64.
    // Cutting at 64 bytes would leave only 32 of them. The third is exactly at the limit and stays
    // whole.
    const std::pair<std::string, std::string> names[] = {
        {std::string(10 * 1024 * 1024, 'n'), std::string(64, 'n')},
        {kTwoByteName + "\xc3\xa9tc", kTwoByteName},
        {kTwoByteName, kTwoByteName},
    };
    for (const auto& [name, kept] : names) {
        test::LogCapture log;
        const EngineProfileList list = EngineProfileList::fromJson(
            enginesFile(R"({"id": "e1", "host": "nas", "name": ")" + name + R"("})"));
        // Prints the shortened name, as the full one can be 10 MiB.
        ASSERT_NE(list.find("e1"), nullptr) << kept;
        EXPECT_EQ(list.find("e1")->name, kept);
        // The log mentions a cut exactly when the name changed, so a name at the limit causes no
        // message.
        EXPECT_EQ(log.text().find("was cut") != std::string::npos, name != kept) << log.text();
    }
}

TEST(EngineProfileTest, ThirtyTwoEnginesOfOtherMachinesAreKeptAtMost) {
    std::string entries;
    // Ids run from e1 to e1000 in file order, so the last id kept shows which end was dropped:
    // 1000 - 32 leaves 968 out.
    for (int i = 1; i <= 1000; ++i) {
        entries += (i > 1 ? "," : "") + std::string(R"({"id": "e)") + std::to_string(i) +
                   R"(", "name": "Engine )" + std::to_string(i) + R"(", "host": "nas"})";
    }
    test::LogCapture log;
    EngineProfileList list = EngineProfileList::fromJson(enginesFile(entries));
    // The extra one is this computer, which does not count towards the limit.
    ASSERT_EQ(list.profiles().size(), EngineProfileList::kRemoteLimit + 1);
    EXPECT_EQ(list.profiles().back().id, "e32") << "the first ones are kept";
    EXPECT_EQ(list.leftOut(), 968u);
    EXPECT_NE(log.text().find("Engines file: 968 engines past the first 32 were left out"),
              std::string::npos)
        << log.text();

    // A new one is refused with the reason; those kept can still change.
    EXPECT_EQ(list.validate(remote("Another", "h")), EngineProfileProblem::TooManyEngines);
    EXPECT_FALSE(list.add(remote("Another", "h")));
    EngineProfile renamed = *list.find("e5");
    renamed.name = "Renamed";
    // An update at the limit passes because it does not add to the count.
    EXPECT_TRUE(list.update(renamed));
    // Removing one leaves 31 remote engines, which makes room for exactly the one added next.
    ASSERT_TRUE(list.remove("e1"));
    EXPECT_TRUE(list.add(remote("Another", "h")));
    // Written back, the list is what was kept.
    EXPECT_EQ(EngineProfileList::fromJson(list.toJson()).profiles(), list.profiles());
}

// Gives each test its own settings directory and bus. `m_sandbox` is declared first because the
// bus and the settings path are built from it, and it is destroyed last, after the bus has gone.
class EngineProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bus = std::make_unique<test::PrivateBus>(m_sandbox.root());
        // A fatal failure in SetUp() skips the test body, so no test goes on without its private
        // bus.
        ASSERT_FALSE(m_bus->address().empty());
        // No Secret Service on this bus: the owner-only file keeps the secrets.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().c_str(), 1);
        // Tests write the engines file directly, which needs the directory to be there already.
        std::filesystem::create_directories(m_settings);
    }

    test::Sandbox m_sandbox;
    std::unique_ptr<test::PrivateBus> m_bus;
    std::string m_settings = m_sandbox.path("config/vexel");
};

TEST_F(EngineProfileStoreTest, RoundTripKeepsSecretsOutOfTheFile) {
    // The "é" checks that bytes outside ASCII survive being stored and read back.
    const std::string secret = "s3cret-token-\xc3\xa9";
    DesktopSecretStore secrets(m_settings);
    EngineProfileStore store(m_settings, secrets);
    // Nothing has been saved yet: a missing file loads as the default list.
    EXPECT_EQ(store.load(), EngineProfileList());

    // Edits go to a copy and reach the store only through save().
    EngineProfileList edited = store.list();
    // The quotes in the name have to be escaped in the JSON for the file to be read back.
    EngineProfile nas = remote("NAS \"home\"", "10.200.0.2");
    nas.port = 6801;
    const auto nasId = edited.add(nas);
    EngineProfile seedbox = remote("Seedbox", "seed.example.net");
    seedbox.tls = true;
    seedbox.trust = EngineTrust::PinnedFingerprint;
    seedbox.fingerprint = kPin;
    const auto seedId = edited.add(seedbox);
    ASSERT_TRUE(nasId && seedId);
    ASSERT_TRUE(edited.setCurrentId(*seedId));
    // Secrets are handed over beside the list, keyed by engine id, as the profiles themselves
    // carry none.
    ASSERT_TRUE(store.save(edited, {{*nasId, secret}, {*seedId, "other"}}));

    const std::string written = test::readFile(store.path());
    // Searches for the ASCII part only: an escaped "é" in the file would hide the full secret from
    // the search.
    EXPECT_EQ(written.find("s3cret"), std::string::npos) << written;
    // This works because no name, host or member in the file contains "other"; an engine named so
    // would fail the check.
    EXPECT_EQ(written.find("other"), std::string::npos) << written;

    // A second pair of stores on the same directory proves that the values come from disk and not
    // from the memory of the first pair.
    DesktopSecretStore otherSecrets(m_settings);
    EngineProfileStore reader(m_settings, otherSecrets);
    EXPECT_EQ(reader.load(), edited);
    EXPECT_EQ(reader.currentId(), *seedId);
    EXPECT_EQ(reader.secret(*nasId), secret);
    // An engine without a secret gives no value, which differs from an empty secret.
    EXPECT_EQ(reader.secret(EngineProfile::kLocalId), std::nullopt);
    EXPECT_EQ(reader.list().find(*seedId)->fingerprint, "abcd" + std::string(60, 'e'));

    // Removing an engine removes its secret; the other engine keeps its own.
    EngineProfileList fewer = reader.list();
    ASSERT_TRUE(fewer.remove(*seedId));
    // No secrets are passed, which leaves those of the engines still listed alone and removes
    // those of engines no longer listed.
    ASSERT_TRUE(reader.save(fewer));
    // Looked up through the first secret store although the second made the change, so the removal
    // has to be visible across instances.
    EXPECT_EQ(secrets.lookup(*seedId), std::nullopt);
    EXPECT_EQ(secrets.lookup(*nasId), secret);
    // The removed engine was the current one, so the choice fell back.
    EXPECT_EQ(reader.currentId(), EngineProfile::kLocalId);
    // A new name keeps the secret.
    EngineProfile renamed = *fewer.find(*nasId);
    // Secrets hang on the id, not the name, so renaming needs no secret to be passed again.
    renamed.name = "Attic NAS";
    ASSERT_TRUE(fewer.update(renamed));
    ASSERT_TRUE(reader.save(fewer));
    EXPECT_EQ(reader.secret(*nasId), secret);
    // Choosing an engine is written at once, without save(): the fresh store at the end reads this
    // choice back. The refused choice in between does not disturb it.
    EXPECT_TRUE(reader.setCurrentId(*nasId));
    EXPECT_FALSE(reader.setCurrentId(*seedId));
    EXPECT_EQ(EngineProfileStore(m_settings, secrets).load().currentId(), *nasId);
}

TEST_F(EngineProfileStoreTest, BrokenFilesGiveThisComputer) {
    DesktopSecretStore secrets(m_settings);
    EngineProfileStore store(m_settings, secrets);
    // A member of the wrong type makes the whole file unreadable, and its engine is not merely
    // skipped. Valid JSON of the wrong shape is treated just like broken JSON.
    const std::pair<const char*, const char*> files[] = {
        {"truncated", R"({"current": "local", "engines": [{"id": "e1", )"},
        {"not an object", "[1, 2]"},
        {"engines not a list", R"({"engines": {"id": "e1"}})"},
        {"wrong member type",
         R"({"engines": [{"id": "e1", "name": "A", "host": "h", "tls": "yes"}]})"},
        {"binary", "\x01\x02\xff"},
    };
    for (const auto& [label, text] : files) {
        test::writeFile(store.path(), text);
        test::LogCapture log;
        EXPECT_EQ(store.load(), EngineProfileList()) << label;
        // One line, saying why.
        const std::string logged = log.text();
        EXPECT_NE(logged.find("Engines file is unreadable"), std::string::npos) << label;
        // The first and last "Engines" are at the same place only if the word was logged once, so
        // a second message about the file would fail here.
        EXPECT_EQ(logged.find("Engines"), logged.rfind("Engines")) << label << ": " << logged;
    }
    // A missing file gives the same default list but a message of its own, so the log tells it
    // from a damaged one.
    std::filesystem::remove(store.path());
    test::LogCapture log;
    EXPECT_EQ(store.load(), EngineProfileList());
    EXPECT_NE(log.text().find("Engines file not found"), std::string::npos);
}

TEST_F(EngineProfileStoreTest, UnknownMembersAndIdsAreSkipped) {
    DesktopSecretStore secrets(m_settings);
    EngineProfileStore store(m_settings, secrets);
    // Of the five entries two stay: e1, whose unknown "colour" is ignored, and e4. e2 repeats a
    // name, "local" is the reserved id and e3 has a scheme in its host. With this computer that
    // makes three profiles.
    test::writeFile(store.path(), R"({
        "current": "gone", "future": {"x": 1},
        "engines": [
            {"id": "e1", "name": "NAS", "host": "nas", "colour": "red"},
            {"id": "e2", "name": "NAS", "host": "other"},
            {"id": "local", "name": "Mine", "host": "evil.example"},
            {"id": "e3", "name": "Bad", "host": "http://x"},
            {"id": "e4", "name": "Box", "host": "box", "port": 7000, "tls": true, "trust": "pin"}
        ]})");
    const EngineProfileList& list = store.load();
    ASSERT_EQ(list.profiles().size(), 3u);
    EXPECT_TRUE(list.profiles()[0].isLocal());
    // The file's own "local" entry must not send this computer's engine to another host.
    EXPECT_EQ(list.profiles()[0].host, "127.0.0.1");
    EXPECT_EQ(list.profiles()[1].id, "e1");
    EXPECT_EQ(list.profiles()[1].port, EngineProfile::kDefaultPort);
    EXPECT_EQ(list.profiles()[2].trust, EngineTrust::PinnedFingerprint);
    // Trust by pin without a fingerprint does not drop the engine: it is loaded with the
    // fingerprint empty.
    EXPECT_EQ(list.profiles()[2].fingerprint, "");
    // "gone" names no engine in the list, so the current one is this computer.
    EXPECT_EQ(list.currentId(), EngineProfile::kLocalId);
}

}  // namespace
}  // namespace vexel
