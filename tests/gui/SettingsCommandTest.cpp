// SPDX-License-Identifier: MIT
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"
#include "core/settings/DesktopPreferenceStore.h"
#include "core/settings/EnginePreferenceStore.h"
#include "core/settings/Preferences.h"
#include "gui/ConfigDialog.h"
#include "gui/SettingsCommand.h"
#include "platform/dbus/LogindSleepInhibitor.h"
#include "platform/linux/XdgDesktopIntegration.h"
#include "tests/gui/FakeQuestionPrompt.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

// Runs `step` on the settings dialog once it runs modally.
void whenDialogRuns(std::function<void(ConfigDialog&)> step) {
    // The wait must be queued before the dialog opens, since openSettings() returns only after the
    // dialog has closed. The timer then fires inside the dialog's own event loop. While the active
    // modal widget is not a ConfigDialog, it tries again every 20 ms with no upper limit, so this
    // suits only tests in which the dialog does open.
    QTimer::singleShot(20, [step] {
        if (auto* dialog = qobject_cast<ConfigDialog*>(QApplication::activeModalWidget())) {
            step(*dialog);
            return;
        }
        whenDialogRuns(step);
    });
}

template <typename T>
T* control(ConfigDialog& dialog, const char* name) {
    // findChild matches the object name and accepts subclasses of T, so a test may ask for
    // QAbstractButton or QWidget without knowing the concrete class. It gives null when name or
    // type does not fit, and callers use the result unchecked.
    return dialog.findChild<T*>(name);
}

// Joins real preferences and stores to a test engine and a mock logind on a private bus. The
// engine is not started here: a test that needs it calls m_engine.start() and then m_rpc.initial()
// before it opens the settings.
class SettingsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
        ASSERT_TRUE(m_bus.startMock("logind", "org.freedesktop.login1"));
        // A named connection to the private bus, so the lock requests go to the mock and not to
        // the logind of the machine running the test.
        m_inhibitor = std::make_unique<LogindSleepInhibitor>(QDBusConnection::connectToBus(
            QString::fromStdString(m_bus.address()), QStringLiteral("settings-test-bus")));
        connectPreferences();
    }

    // As the program connects them: the stores, and the switches of this run.
    void connectPreferences() {
        m_preferences.setStore(PreferenceHome::Engine, &m_engineStore);
        m_preferences.setStore(PreferenceHome::Desktop, &m_desktopStore);
        // The set holds the preferences that changed, and each switch is acted on only when it is
        // in there. Confirming the same value again therefore does not ask for another lock.
        m_preferences.observe([this](const PreferenceSet& changed) {
            if (changed.contains(Preference::AutoShutdown)) {
                m_autoShutdown = m_preferences.flag(Preference::AutoShutdown);
            }
            if (changed.contains(Preference::PreventSleep)) {
                const bool on = m_preferences.flag(Preference::PreventSleep);
                // The observer is told that the flag changed, not what it was. For a flag the old
                // value can only be the opposite of the new one.
                applySleepPrevention(!on, on, *m_inhibitor);
            }
        });
    }
    void TearDown() override {
        // The inhibitor goes before its connection is dropped. The disconnect is needed because
        // connectToBus() hands back an existing connection of the same name, which would leave the
        // next test on this test's bus.
        m_inhibitor.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("settings-test-bus"));
    }

    SettingsCommand command() {
        return SettingsCommand(SettingsContext{m_preferences, m_engineStore, m_desktopStore,
                                               m_prompt, m_engine.secret(), 2});
    }

    // Asks the running engine, not the preferences, so it proves that a change arrived there. A
    // failed call and an absent option both give "<missing>", which shows up readably in a failed
    // comparison.
    std::string option(const char* name) {
        const auto options = m_rpc.getGlobalOption();
        return options.is_object() && options.contains(name) ? options[name].get<std::string>()
                                                             : "<missing>";
    }

    // Opens the settings, ticks sleep prevention as given and confirms.
    bool confirmWithSleepPrevention(bool on) {
        whenDialogRuns([on](ConfigDialog& dialog) {
            control<QAbstractButton>(dialog, ConfigDialog::kPreventSleep)->setChecked(on);
            control<QPushButton>(dialog, ConfigDialog::kConfirm)->click();
        });
        return command().openSettings();
    }

    // Asking for 99 calls, far more than a test makes, lets the wait run its full 300 ms. A late
    // second request is then counted as well.
    std::size_t inhibitCalls() {
        return m_bus.waitForCalls("logind", "Inhibit", 99, std::chrono::milliseconds(300)).size();
    }

    // Lists the locks from a separate process and counts how often the quoted name occurs in the
    // printed reply, once per lock held under it. The old output is removed first so that an
    // earlier listing cannot be counted again.
    std::size_t inhibitorsHeld() {
        const std::string out = m_sandbox.path("list.out");
        std::filesystem::remove(out);
        test::ChildProcess list({"dbus-send", "--bus=" + m_bus.address(), "--print-reply",
                                 "--dest=org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager.ListInhibitors"},
                                out);
        list.waitFor(std::chrono::seconds(10));
        const std::string reply = test::readFile(out);
        std::size_t count = 0;
        for (auto at = reply.find("\"Vexel\""); at != std::string::npos;
             at = reply.find("\"Vexel\"", at + 1)) {
            ++count;
        }
        return count;
    }

    // The order of the members matters: later ones are built from earlier ones, such as the bus
    // and the engine from the sandbox, and the engine store from the client, the engine and the
    // preferences.
    test::Sandbox m_sandbox;
    test::PrivateBus m_bus{m_sandbox.root()};
    // 307200 is 300 * 1024, a limit the dialog has no item for, while 1048576 is 1024 * 1024 and
    // is shown as 1MB/s.
    test::TestEngine m_engine{m_sandbox.root(),
                              {{"max-overall-download-limit", "307200"},
                               {"max-overall-upload-limit", "1048576"},
                               {"bt-tracker", "udp://a.example:80/announce"}}};
    RpcClient m_rpc;
    test::FakeQuestionPrompt m_prompt;
    XdgDesktopIntegration m_integration{m_sandbox.path("vexel"), m_prompt};
    std::unique_ptr<LogindSleepInhibitor> m_inhibitor;
    std::atomic<bool> m_autoShutdown{false};
    Preferences m_preferences{m_sandbox.path("Vexel.ini")};
    EnginePreferenceStore m_engineStore{m_rpc, m_engine.confPath(), m_preferences};
    DesktopPreferenceStore m_desktopStore{m_integration};
};

TEST_F(SettingsCommandTest, OpensWithTheLiveOptionsAndConfirmChangesTheEngine) {
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    // The texts are copied out while the dialog is open and compared after openSettings() has
    // returned.
    std::map<std::string, QString> seen;
    whenDialogRuns([&seen](ConfigDialog& dialog) {
        seen["download"] = control<QComboBox>(dialog, ConfigDialog::kDownloadBox)->currentText();
        seen["upload"] = control<QComboBox>(dialog, ConfigDialog::kUploadBox)->currentText();
        seen["trackers"] =
            control<QWidget>(dialog, ConfigDialog::kTrackers)->property("plainText").toString();
        seen["secret"] = control<QLineEdit>(dialog, ConfigDialog::kSecret)->text();
        // Item 5 stands for 2 MB/s: the engine must report 2 * 1024 * 1024 = 2097152 afterwards.
        control<QComboBox>(dialog, ConfigDialog::kUploadBox)->setCurrentIndex(5);
        control<QWidget>(dialog, ConfigDialog::kTrackers)
            ->setProperty("plainText", "udp://new.example:1");
        control<QLineEdit>(dialog, ConfigDialog::kSecret)->setText("abcdefghij0123456789");
        control<QAbstractButton>(dialog, ConfigDialog::kAutoShutdown)->setChecked(true);
        control<QPushButton>(dialog, ConfigDialog::kConfirm)->click();
    });
    ASSERT_TRUE(command().openSettings());

    // 300K matches no item: no selection shown, and the engine keeps it.
    EXPECT_EQ(seen["download"], "");
    EXPECT_EQ(seen["upload"], "1MB/s");
    EXPECT_EQ(seen["trackers"], "udp://a.example:80/announce");
    EXPECT_EQ(seen["secret"].toStdString(), m_engine.secret());
    EXPECT_EQ(option("max-overall-download-limit"), "307200");
    EXPECT_EQ(option("max-overall-upload-limit"), "2097152");
    EXPECT_EQ(option("bt-tracker"), "udp://new.example:1");
    ConfStore conf(false);
    ASSERT_TRUE(conf.load(m_engine.confPath()));
    EXPECT_EQ(conf.get("rpc-secret"), "abcdefghij0123456789");
    EXPECT_TRUE(m_autoShutdown.load());
    // The fallback "?" tells an absent key from a stored 0: the switch that was not touched is in
    // the file as off.
    EXPECT_EQ(SettingsFile(m_sandbox.path("Vexel.ini")).readText("ispreventsystemsleep", "?"), "0");
}

TEST_F(SettingsCommandTest, CancelledDialogChangesNothing) {
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    // Kept from before the dialog, to compare the whole file afterwards and not just single
    // options.
    const std::string conf = test::readFile(m_engine.confPath());
    whenDialogRuns([](ConfigDialog& dialog) {
        control<QComboBox>(dialog, ConfigDialog::kUploadBox)->setCurrentIndex(0);
        control<QAbstractButton>(dialog, ConfigDialog::kAutoShutdown)->setChecked(true);
        control<QPushButton>(dialog, ConfigDialog::kCancel)->click();
    });
    EXPECT_FALSE(command().openSettings());
    EXPECT_EQ(option("max-overall-upload-limit"), "1048576");
    EXPECT_EQ(test::readFile(m_engine.confPath()), conf);
    EXPECT_FALSE(m_autoShutdown.load());
}

TEST_F(SettingsCommandTest, EngineNotAnsweringOpensNothing) {
    // The engine is deliberately not started. initial() succeeds all the same, so it is
    // openSettings() that has to notice that no answer comes.
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    bool opened = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&opened] {
        opened = opened || QApplication::activeModalWidget() != nullptr;
    });
    // The probe fires only while an event loop runs, which a modal dialog would bring with it.
    // whenDialogRuns() would not do here, as it keeps waiting for a dialog.
    probe.start(5);
    EXPECT_FALSE(command().openSettings());
    EXPECT_FALSE(opened);
}

TEST_F(SettingsCommandTest, SleepPreventionTakesAndReleasesOneLock) {
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(m_rpc.initial(m_engine.secret(), m_engine.rpcPort()));
    ASSERT_TRUE(confirmWithSleepPrevention(true));
    EXPECT_TRUE(m_preferences.flag(Preference::PreventSleep));
    EXPECT_EQ(inhibitCalls(), 1u);
    EXPECT_EQ(inhibitorsHeld(), 1u);
    const auto call = m_bus.waitForCalls("logind", "Inhibit", 1, std::chrono::seconds(1));
    ASSERT_EQ(call.size(), 1u);
    // Inhibit takes what, who, why and mode in this order, so the first two are matched as
    // neighbours and the mode on its own.
    EXPECT_THAT(call[0], ::testing::HasSubstr("\"sleep:idle\" \"Vexel\""));
    EXPECT_THAT(call[0], ::testing::HasSubstr("\"block\""));
    EXPECT_EQ(SettingsFile(m_sandbox.path("Vexel.ini")).readText("ispreventsystemsleep", "?"), "1");

    // Unchanged: no second request.
    ASSERT_TRUE(confirmWithSleepPrevention(true));
    EXPECT_EQ(inhibitCalls(), 1u);
    EXPECT_EQ(inhibitorsHeld(), 1u);

    ASSERT_TRUE(confirmWithSleepPrevention(false));
    EXPECT_FALSE(m_preferences.flag(Preference::PreventSleep));
    EXPECT_EQ(inhibitCalls(), 1u);
    // logind has no call for giving a lock back: it ends when the file descriptor returned by
    // Inhibit is closed. So the number of calls stays at 1, and the list is polled until the mock
    // has noticed the closing.
    EXPECT_TRUE(QTest::qWaitFor([this] { return inhibitorsHeld() == 0; }, 5000));
}

}  // namespace
}  // namespace vexel
