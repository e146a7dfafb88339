// SPDX-License-Identifier: MIT
// The "Engines" group of the settings dialog and its profile dialog on the
// offscreen platform, with the secrets in the owner-only secret file on a
// private bus that has no Secret Service.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "base/Translator.h"
#include "core/settings/EngineProfileStore.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "gui/ConfigDialog.h"
#include "gui/EngineListBox.h"
#include "gui/EngineProfileDialog.h"
#include "platform/linux/DesktopSecretStore.h"
#include "tests/gui/FakeQuestionPrompt.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Drives the engine list of the settings dialog as a user would: it finds widgets by object name,
// clicks them, then checks the list, the store and the files on disk. The fixture builds a secret
// store and a profile store over a sandbox of its own for each test. shown() opens a ConfigDialog
// on that store, and tests that need a saved engine call seeded() before it. Edits go from the
// profile dialog into the list, and reach the store on Confirm. The plain-text warning is a real
// QMessageBox that the tests click, while the dialog's other questions and reports go to m_prompt.
const std::string kSecret = "tok-3n!";

class EngineProfileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table loaded earlier keeps its texts over those loaded after it.
        Translator::global() = Translator();
        // The tests compare literal English texts such as "This computer", so this table has to be
        // in place before a dialog is built.
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
        m_bus = std::make_unique<test::PrivateBus>(m_sandbox.root());
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // private bus.
        ASSERT_FALSE(m_bus->address().empty());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().c_str(), 1);
        std::filesystem::create_directories(m_settings);
        // Created after the bus address is in the environment and the settings folder exists, as
        // the secrets are to be kept in that folder and not in the session's own service.
        m_secrets = std::make_unique<DesktopSecretStore>(m_settings);
        m_store = std::make_unique<EngineProfileStore>(m_settings, *m_secrets);
        m_store->load();
    }

    std::unique_ptr<ConfigDialog> shown() {
        auto dialog = std::make_unique<ConfigDialog>(m_preferences, m_trackerDownload, m_prompt);
        // The list is filled from the store at this point, so a test has to save its engines
        // before it calls shown().
        dialog->showEngines(*m_store);
        dialog->show();
        // An EXPECT and not an ASSERT, because an ASSERT can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // A remote engine saved with its secret, as an earlier session left it.
    std::string seeded(const std::string& host = "10.200.0.2") {
        // Works on a copy of the list; the store takes over the new engine when save() is given
        // the copy.
        EngineProfileList list = m_store->list();
        EngineProfile nas;
        nas.name = "NAS";
        nas.host = host;
        const auto id = list.add(nas);
        // The secret travels beside the list, keyed by the engine's id. A failed add() leaves id
        // empty, and && then keeps *id from being read.
        EXPECT_TRUE(id && m_store->save(list, {{*id, kSecret}}));
        return id.value_or("");
    }

    static void click(QWidget& parent, const char* name) {
        auto* button = parent.findChild<QPushButton*>(name);
        // The ASSERT leaves just this helper, not the calling test; the failure is recorded and
        // the test goes on. click() on a disabled button does nothing, so a test that cares checks
        // isEnabled() itself.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    static QListWidget& list(ConfigDialog& dialog) {
        return *dialog.findChild<QListWidget*>("engineList");
    }

    // The shown child of that type; the ones closed before may still wait
    // for deletion.
    template <typename T>
    static T* shownChild(QWidget& parent, const char* name = nullptr) {
        // findChildren() takes a null QString as "any name" and searches the whole tree below the
        // parent, so nested boxes are found too.
        for (T* child : parent.findChildren<T*>(name ? QString(name) : QString())) {
            if (child->isVisible()) {
                return child;
            }
        }
        // Null means that no such widget is visible, which some tests expect, for instance where
        // no warning should come up.
        return nullptr;
    }

    // The profile dialog that Add or Edit opened.
    static EngineProfileDialog* profileDialog(ConfigDialog& dialog) {
        return shownChild<EngineProfileDialog>(dialog);
    }

    static void fill(EngineProfileDialog& dialog, const char* name, const char* host,
                     const std::string& secret = {}, bool tls = false) {
        // Sets each field, also the ones left at their defaults: without a secret or tls argument
        // the secret is emptied and TLS is switched off.
        dialog.findChild<QLineEdit*>("name")->setText(name);
        dialog.findChild<QLineEdit*>("host")->setText(host);
        dialog.findChild<QLineEdit*>("secret")->setText(QString::fromStdString(secret));
        dialog.findChild<QCheckBox*>("tls")->setChecked(tls);
    }

    static QMessageBox* plainTextWarning(EngineProfileDialog& dialog) {
        return shownChild<QMessageBox>(dialog, "plainTextWarning");
    }

    // The button of the box that gives `answer`.
    static QAbstractButton* answerButton(QMessageBox& box, MessageAnswer answer) {
        for (QAbstractButton* button : box.buttons()) {
            // Buttons are told apart by the answer stored in their "answer" property and not by
            // their text, so the lookup does not depend on the language.
            if (static_cast<MessageAnswer>(button->property("answer").toInt()) == answer) {
                return button;
            }
        }
        return nullptr;
    }

    // The order of the members matters: the settings path is built from the sandbox, the ini path
    // from the settings path, and Preferences from the ini path. In reverse, the profile store
    // goes before the secret store it was given, and the sandbox goes last.
    test::Sandbox m_sandbox;
    std::unique_ptr<test::PrivateBus> m_bus;
    std::string m_settings = m_sandbox.path("config/vexel");
    std::string m_iniPath = m_settings + "/Vexel.ini";
    test::FakeQuestionPrompt m_prompt;
    Preferences m_preferences{m_iniPath};
    TrackerListDownload m_trackerDownload;
    std::unique_ptr<DesktopSecretStore> m_secrets;
    std::unique_ptr<EngineProfileStore> m_store;
};

TEST_F(EngineProfileDialogTest, AddedRemoteEngineKeepsItsSecretInTheStoreAfterAPlainTextWarning) {
    auto dialog = shown();
    // A store without saved engines still lists one row, this computer, so added engines start at
    // row 1.
    ASSERT_EQ(list(*dialog).count(), 1);
    EXPECT_EQ(list(*dialog).item(0)->text(), "This computer");

    click(*dialog, "engineAdd");
    EngineProfileDialog* added = profileDialog(*dialog);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->findChild<QLineEdit*>("secret")->echoMode(), QLineEdit::Password);
    fill(*added, "NAS", "10.200.0.2", kSecret);
    click(*added, "save");
    QMessageBox* warning = plainTextWarning(*added);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text().toStdString(), translate("engine_plain_warning"));
    // Enter or Escape keeps the engine unsaved.
    EXPECT_EQ(warning->defaultButton(), answerButton(*warning, MessageAnswer::Cancel));
    EXPECT_EQ(warning->escapeButton(), answerButton(*warning, MessageAnswer::Cancel));
    // First round: Cancel closes the warning but leaves the profile dialog open, and the list
    // keeps its one row.
    warning->defaultButton()->click();
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(list(*dialog).count(), 1);

    click(*added, "save");
    // The box is looked up again, as saving a second time puts up a new warning and the pointer
    // from the first round must not be used.
    warning = plainTextWarning(*added);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->escapeButton(), answerButton(*warning, MessageAnswer::Cancel));
    answerButton(*warning, MessageAnswer::Ok)->click();
    EXPECT_FALSE(added->isVisible());
    ASSERT_EQ(list(*dialog).count(), 2);
    EXPECT_EQ(list(*dialog).item(1)->text(), "NAS");

    // Kept in the dialog until Confirm.
    EXPECT_FALSE(std::filesystem::exists(m_store->path()));
    // The file did not exist a moment ago; Confirm is the step that writes both the profile and
    // its secret.
    click(*dialog, ConfigDialog::kConfirm);
    ASSERT_EQ(m_store->list().profiles().size(), 2u);
    const EngineProfile& nas = m_store->list().profiles()[1];
    EXPECT_EQ(nas.host, "10.200.0.2");
    EXPECT_EQ(nas.port, EngineProfile::kDefaultPort);
    EXPECT_EQ(m_secrets->lookup(nas.id), kSecret);
    // The profile file must not hold the secret in plain text; npos means that the text was not
    // found in it.
    EXPECT_EQ(test::readFile(m_store->path()).find(kSecret), std::string::npos);
}

TEST_F(EngineProfileDialogTest, OnlyPlainConnectionsToOtherMachinesAreWarnedAbout) {
    const struct {
        const char* host;
        bool tls;
        bool warned;
    } cases[] = {
        {"10.200.0.2", false, true}, {"nas.example", false, true}, {"127.0.0.1", false, false},
        {"localhost", false, false}, {"10.200.0.2", true, false},
    };
    auto dialog = shown();
    for (const auto& each : cases) {
        click(*dialog, "engineAdd");
        EngineProfileDialog* added = profileDialog(*dialog);
        ASSERT_NE(added, nullptr);
        fill(*added, each.host, each.host, {}, each.tls);
        click(*added, "save");
        QMessageBox* warning = plainTextWarning(*added);
        EXPECT_EQ(warning != nullptr, each.warned) << each.host;
        EXPECT_EQ(added->isVisible(), each.warned) << each.host;
        // Closes a dialog that the warning kept open, so that profileDialog() finds the new one in
        // the next round and not this one.
        added->reject();
    }
}

TEST_F(EngineProfileDialogTest, EntryProblemsAreShownAndNothingIsAdded) {
    seeded();
    auto dialog = shown();
    // Each entry is a pair of name and host, followed by a pair whose first half is the key of the
    // expected message; the nullptr only fills the second half.
    const std::pair<const char*, const char*> entries[][2] = {
        {{"NAS", "10.0.0.9"}, {"engine_name_taken", nullptr}},
        {{"Box", ""}, {"engine_host_empty", nullptr}},
        {{"Box", "http://box"}, {"engine_host_invalid", nullptr}},
    };
    for (const auto& entry : entries) {
        click(*dialog, "engineAdd");
        EngineProfileDialog* added = profileDialog(*dialog);
        ASSERT_NE(added, nullptr);
        // TLS is on so that the plain-text warning cannot come up in place of the problem being
        // tested.
        fill(*added, entry[0].first, entry[0].second, {}, true);
        click(*added, "save");
        EXPECT_TRUE(added->isVisible());
        EXPECT_EQ(added->findChild<QLabel*>("problem")->text().toStdString(),
                  translate(entry[1].first));
        added->reject();
    }
    // This computer and the seeded engine: none of the three entries got in.
    EXPECT_EQ(list(*dialog).count(), 2);
}

TEST_F(EngineProfileDialogTest, NamesAreBoundAndAFullListTakesNoMore) {
    EngineProfileList full = m_store->list();
    for (std::size_t i = 0; i < EngineProfileList::kRemoteLimit; ++i) {
        EngineProfile engine;
        engine.name = "Engine " + std::to_string(i);
        engine.host = "127.0.0.1";
        ASSERT_TRUE(full.add(engine));
    }
    // The full list is saved before the dialog opens, so the limit is already reached when Add is
    // clicked.
    ASSERT_TRUE(m_store->save(full));
    auto dialog = shown();
    click(*dialog, "engineAdd");
    EngineProfileDialog* added = profileDialog(*dialog);
    ASSERT_NE(added, nullptr);
    // Ten MiB of text, far beyond what the name field takes; 64 characters of it are kept.
    const std::string pasted(10 * 1024 * 1024, 'n');
    fill(*added, pasted.c_str(), "127.0.0.1");
    EXPECT_EQ(added->findChild<QLineEdit*>("name")->text().size(), 64);
    click(*added, "save");
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(added->findChild<QLabel*>("problem")->text().toStdString(),
              translate("engine_too_many"));
    added->reject();
    // This computer plus the kRemoteLimit engines added above, so the limit is 32.
    EXPECT_EQ(list(*dialog).count(), 33);
}

TEST_F(EngineProfileDialogTest, EditingWithAnEmptySecretKeepsTheStoredOne) {
    // A loopback host, so that saving the edit brings up no plain-text warning.
    const std::string id = seeded("127.0.0.1");
    auto dialog = shown();
    list(*dialog).setCurrentRow(1);
    click(*dialog, "engineEdit");
    EngineProfileDialog* edited = profileDialog(*dialog);
    ASSERT_NE(edited, nullptr);
    // Never shown back, not even masked.
    EXPECT_TRUE(edited->findChild<QLineEdit*>("secret")->text().isEmpty());
    EXPECT_EQ(edited->findChild<QLineEdit*>("host")->text(), "127.0.0.1");
    edited->findChild<QSpinBox*>("port")->setValue(6801);
    click(*edited, "save");
    EXPECT_FALSE(edited->isVisible());
    click(*dialog, ConfigDialog::kConfirm);
    // The engine is found under its old id: an edit must keep the id, since the secret is looked
    // up by it.
    EXPECT_EQ(m_store->list().find(id)->port, 6801);
    EXPECT_EQ(m_secrets->lookup(id), kSecret);
}

TEST_F(EngineProfileDialogTest, RemoveDeletesTheSecretButNeverThisComputer) {
    const std::string id = seeded();
    auto dialog = shown();
    // Row 0 is this computer, which can be neither edited nor removed.
    list(*dialog).setCurrentRow(0);
    auto* remove = dialog->findChild<QPushButton*>("engineRemove");
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("engineEdit")->isEnabled());
    // Also when called past the disabled button.
    dialog->findChild<EngineListBox*>()->removeEngine();
    EXPECT_EQ(list(*dialog).count(), 2);

    list(*dialog).setCurrentRow(1);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_EQ(list(*dialog).count(), 1);
    EXPECT_EQ(m_secrets->lookup(id), kSecret) << "removed before Confirm";
    click(*dialog, ConfigDialog::kConfirm);
    EXPECT_EQ(m_secrets->lookup(id), std::nullopt);
    // load() reads the list from disk again, so this checks the saved file and not just the list
    // in memory.
    EXPECT_EQ(m_store->load().profiles().size(), 1u);
}

TEST_F(EngineProfileDialogTest, CancelDropsAddedEnginesAndTheirSecrets) {
    auto dialog = shown();
    click(*dialog, "engineAdd");
    EngineProfileDialog* added = profileDialog(*dialog);
    ASSERT_NE(added, nullptr);
    fill(*added, "Box", "127.0.0.1", kSecret);
    click(*added, "save");
    ASSERT_EQ(list(*dialog).count(), 2);
    // Set before the click, so that a question asked on Cancel about dropping the changes is
    // answered with OK.
    m_prompt.answerWith(MessageAnswer::Ok);
    click(*dialog, ConfigDialog::kCancel);
    EXPECT_FALSE(std::filesystem::exists(m_store->path()));
    EXPECT_FALSE(std::filesystem::exists(m_settings + "/engine-secrets"));
}

TEST_F(EngineProfileDialogTest, AListThatCannotBeWrittenIsReported) {
    // A folder in the file's place: the rename over it fails.
    std::filesystem::create_directories(m_store->path());
    auto dialog = shown();
    click(*dialog, "engineAdd");
    EngineProfileDialog* added = profileDialog(*dialog);
    ASSERT_NE(added, nullptr);
    fill(*added, "Box", "127.0.0.1");
    click(*added, "save");
    click(*dialog, ConfigDialog::kConfirm);
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(m_prompt.shown().empty());
    EXPECT_EQ(m_prompt.shown().back(),
              translate("engines_not_saved") + " | " + translate("prompt"));
}

}  // namespace
}  // namespace vexel
