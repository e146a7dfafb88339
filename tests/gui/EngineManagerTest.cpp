// SPDX-License-Identifier: MIT
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "base/Translator.h"
#include "core/engine/EngineRegistry.h"
#include "core/engine/EngineSession.h"
#include "core/settings/EngineProfileStore.h"
#include "gui/EngineManager.h"
#include "gui/LinkRouter.h"
#include "gui/FloatingWindow.h"
#include "platform/SecretStore.h"
#include "platform/linux/SecretFile.h"
#include "tests/support/FakeUserPrompt.h"
#include "tests/support/LinkRequest.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TlsTestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using test::readFile;

// The owner-only file that keeps the secrets where no Secret Service answers,
// without asking the session bus first.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(const std::string& path) : m_file(path) {}
    // Only the account keys a secret here. The display name has no place in the file and is
    // dropped.
    bool store(const std::string& account, const std::string& /*name*/,
               const std::string& secret) override {
        return m_file.store(account, secret);
    }
    std::optional<std::string> lookup(const std::string& account) override {
        return m_file.lookup(account);
    }
    bool remove(const std::string& account) override { return m_file.remove(account); }
    bool usesSecretService() override { return false; }

private:
    SecretFile m_file;
};

// Runs a real store, registry, manager and window against a TLS engine on the loopback address.
// Only the user's side is faked, so a test reads messages from m_prompt, and clicks real boxes
// itself.
class EngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table loaded earlier keeps its texts over those loaded after it.
        Translator::global() = Translator();
        // The tests compare English texts word for word, so the English table has to be in place
        // before anything is shown.
        ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat"));
        // A fatal failure here makes gtest skip the test body, so no test waits for an engine that
        // never started. The engine's own output is added to the failure message.
        ASSERT_TRUE(m_remote.engine.start()) << readFile(m_remote.folder + "/aria2c.out");
    }

    // The engine of the test as the user's current engine, TLS with `pin`.
    std::string keepEngine(const std::string& pin) {
        m_store.load();
        // The list is a copy. Changes to it count only once save() is given it below.
        EngineProfileList list = m_store.list();
        EngineProfile nas;
        nas.name = "NAS";
        nas.host = "127.0.0.1";
        nas.port = m_remote.engine.rpcPort();
        nas.tls = true;
        nas.trust = EngineTrust::PinnedFingerprint;
        // An empty pin means no certificate was accepted yet, which leads to the box asking for
        // it. A pin that differs from the engine's certificate leads to CertificateChanged
        // instead.
        nas.fingerprint = pin;
        const auto id = list.add(nas);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns a string.
        EXPECT_TRUE(id.has_value());
        list.setCurrentId(*id);
        // The secret travels beside the list, keyed by the profile's id, so it stays out of the
        // profile itself.
        EXPECT_TRUE(m_store.save(list, {{*id, m_remote.engine.secret()}}));
        return *id;
    }

    // qWaitFor keeps the Qt event loop running between checks, so timers and queued calls go on
    // while the test waits. False means the state was not seen within 15 seconds.
    bool reaches(const std::string& id, EngineState state) {
        return QTest::qWaitFor([&] { return m_manager.remoteStatus(id).state == state; }, 15000);
    }

    // Finds the box by its object name among the visible top-level widgets. Null means that none
    // is showing, which some tests wait on and another expects.
    QMessageBox* certificateBox() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("engineCertificateBox") &&
                widget->isVisible()) {
                return qobject_cast<QMessageBox*>(widget);
            }
        }
        return nullptr;
    }

    // Order matters from here on: the members below build their paths from the sandbox, and it is
    // destroyed after all of them.
    test::Sandbox m_sandbox;
    test::TlsTestEngine m_remote{m_sandbox.path("remote")};
    FileSecretStore m_secrets{m_sandbox.path("settings/engine-secrets")};
    EngineProfileStore m_store{m_sandbox.path("settings"), m_secrets};
    test::FakeUserPrompt m_prompt;
    FloatingWindow m_window;
    EngineRegistry m_registry{m_prompt};
    // Declared last so that it is destroyed first, while the store, registry, prompt and window it
    // was given still exist.
    EngineManager m_manager{m_store, m_registry, m_prompt, m_window};
};

TEST_F(EngineManagerTest, FirstConnectionShowsTheFingerprintAndOnceAcceptedTheEngineIsUsed) {
    std::filesystem::create_directories(m_sandbox.path("settings"));
    const std::string id = keepEngine("");
    m_manager.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return certificateBox() != nullptr; }, 15000));
    QMessageBox* box = certificateBox();
    EXPECT_EQ(box->informativeText().toStdString(), m_remote.fingerprint());
    EXPECT_TRUE(box->text().contains(QStringLiteral("NAS")));
    // The fingerprint is already known at this point, yet no request, and so no secret, may have
    // reached the engine.
    EXPECT_EQ(m_remote.requestsReceived(), 0) << "something was sent before the user accepted";
    box->button(QMessageBox::Yes)->click();

    ASSERT_TRUE(reaches(id, EngineState::Online));
    const std::string kept = readFile(m_store.path());
    // The file holds the normalised form, so the fingerprint is normalised before the search.
    EXPECT_NE(kept.find(*normalisedFingerprint(m_remote.fingerprint())), std::string::npos);
    EXPECT_EQ(kept.find(m_remote.engine.secret()), std::string::npos);

    // Links go to the current engine; this computer's once it is chosen again.
    EXPECT_TRUE(m_registry.pushRequest(test::addLink("http://127.0.0.1:9/file.bin")));
    EXPECT_TRUE(m_registry.remoteIsCurrent());
    const QString summary = m_manager.summary();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("This computer: "))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\u25B8 NAS: "))) << summary.toStdString();
    EXPECT_EQ(m_window.toolTip(), summary);
    // 0 chooses this computer. From then on pushRequest() returns false, as no remote engine takes
    // the link.
    m_manager.switchTo(0);
    EXPECT_FALSE(m_registry.remoteIsCurrent());
    EXPECT_FALSE(m_registry.pushRequest(test::addLink("http://127.0.0.1:9/file.bin")));
    // A second store reads the same folder afresh, which shows that the choice was written to disk
    // and not just kept in memory.
    EXPECT_EQ(EngineProfileStore(m_sandbox.path("settings"), m_secrets).load().currentId(),
              EngineProfile::kLocalId);
}

TEST_F(EngineManagerTest, DownloadsWindowLinksGoToThisComputerWhileAnotherEngineIsCurrent) {
    std::filesystem::create_directories(m_sandbox.path("settings"));
    test::TestEngine local(m_sandbox.path("local"));
    ASSERT_TRUE(local.start());
    EngineSession session(m_prompt, "This computer", NamedEnginePrompt::Files::Here);
    EngineEndpoint endpoint;
    endpoint.port = local.rpcPort();
    session.connectTo(local.secret(), endpoint);
    session.setOnline(true);
    session.start();
    m_registry.setLocal(&session);
    // The pin matches the engine's certificate, so the engine comes online without a box to click.
    const std::string id = keepEngine(m_remote.fingerprint());
    m_manager.load();
    ASSERT_TRUE(reaches(id, EngineState::Online));

    LinkRouter router(m_sandbox.path("settings/Vexel.ini"), m_registry, m_prompt);
    auto notices = [&] {
        std::string all;
        for (const auto& shown : m_prompt.notifications()) {
            all += shown.text + "\n";
        }
        return all;
    };
    // Each notice starts with the name of the engine that took the link, so the name tells where
    // it went. The notice arrives later, hence the wait.
    auto added = [&](const std::string& engine) {
        return QTest::qWaitFor(
            [&] { return notices().find(engine + ": 1 added") != std::string::npos; }, 15000);
    };
    router.addDropped({QStringLiteral("http://127.0.0.1:9/local.bin")},
                      LinkRouter::Target::Local);
    EXPECT_TRUE(added("This computer")) << notices();
    router.addDropped({QStringLiteral("http://127.0.0.1:9/remote.bin")},
                      LinkRouter::Target::Current);
    EXPECT_TRUE(added("NAS")) << notices();
    m_registry.stop();
    // The session is local to this test, while the registry belongs to the fixture and outlives
    // it. The pointer is cleared before the session goes.
    m_registry.setLocal(nullptr);
    session.stop(EngineSession::Queued::Drop);
}

TEST_F(EngineManagerTest, EnginesPastTheLimitAreLeftOutWithOneNotice) {
    std::filesystem::create_directories(m_sandbox.path("settings"));
    std::string entries;
    for (int i = 1; i <= 40; ++i) {
        entries += (i > 1 ? "," : "") + std::string(R"({"id": "e)") + std::to_string(i) +
                   R"(", "name": "Engine )" + std::to_string(i) +
                   R"(", "host": "127.0.0.1", "port": 9})";
    }
    // Written straight to the file, past the store's own list. The current engine, e40, lies
    // beyond the limit on purpose.
    test::writeFile(m_store.path(), R"({"current": "e40", "engines": [)" + entries + "]}");
    m_manager.load();
    EXPECT_EQ(m_registry.remoteCount(), EngineProfileList::kRemoteLimit);
    EXPECT_FALSE(m_registry.remoteIsCurrent()) << "the current engine was left out";
    // 40 entries less the 32 kept leaves the 8 named here.
    const std::string notice =
        "The engines file lists 8 engines past the first 32; they were left out. Vexel keeps 32 "
        "engines of other machines at most.";
    // Counts exact matches, so one notice per left-out engine would fail as surely as none.
    std::size_t told = 0;
    for (const auto& shown : m_prompt.notifications()) {
        told += shown.text == notice ? 1 : 0;
    }
    EXPECT_EQ(told, 1u);
}

TEST_F(EngineManagerTest, TheTooltipSaysTheLocalTotalsWithOneEngineOrMany) {
    std::filesystem::create_directories(m_sandbox.path("settings"));
    m_store.load();
    m_manager.load();
    // 1258291 / 1048576 gives 1.20MB/s and 30720 / 1024 gives 30.0KB/s. The 2 and 3 become active
    // and waiting; the 9 does not appear in the line.
    const GlobalStatus totals{1258291, 30720, 2, 3, 9};
    const QString line =
        QStringLiteral("\u2193 1.20MB/s \u2191 30.0KB/s \u00B7 2 active, 3 waiting");
    m_manager.showLocalTotals(totals);
    // With no other engine the tooltip is the bare line, without a "This computer" heading.
    EXPECT_EQ(m_window.toolTip(), line);
    // Numbers of an engine that is away are not shown as if current.
    m_manager.setLocalOnline(false);
    EXPECT_FALSE(m_window.toolTip().contains(QStringLiteral("\u2193")))
        << m_window.toolTip().toStdString();
    m_manager.setLocalOnline(true);

    // With another machine's engine: under this computer's line.
    keepEngine(std::string(64, 'a'));
    m_manager.load();
    const QString summary = m_manager.summary();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("This computer: "))) << summary.toStdString();
    // The totals were given once, before going offline and before this second load, and must still
    // be there, indented by two spaces.
    EXPECT_TRUE(summary.contains(QStringLiteral("\n  ") + line + QStringLiteral("\n\u25B8 NAS: ")))
        << summary.toStdString();
    EXPECT_EQ(m_window.toolTip(), summary);
}

TEST_F(EngineManagerTest, AnotherCertificateThanTheAcceptedOneIsRefusedWithNothingSent) {
    std::filesystem::create_directories(m_sandbox.path("settings"));
    // As long as a real fingerprint in hex, but not that of the test engine.
    const std::string id = keepEngine(std::string(64, 'a'));
    m_manager.load();
    ASSERT_TRUE(reaches(id, EngineState::CertificateChanged));
    const auto notice = m_prompt.waitForNotification(
        QString::fromStdString(translate("engine_certificate_changed_notice"))
            .arg(QStringLiteral("NAS"))
            .toStdString(),
        5s);
    EXPECT_FALSE(notice.text.empty());
    EXPECT_TRUE(m_window.toolTip().contains(QStringLiteral("NAS: certificate changed")));
    // Leaves a late request a second to arrive, since a count of zero right after the state change
    // would prove little.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(m_remote.requestsReceived(), 0);
    // Unlike a first connection, a changed certificate is not offered for acceptance.
    EXPECT_EQ(certificateBox(), nullptr);
}

}  // namespace
}  // namespace vexel
