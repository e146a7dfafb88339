// SPDX-License-Identifier: MIT
#include <algorithm>
#include <filesystem>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/settings/DesktopPreferenceStore.h"
#include "core/settings/PreferenceStore.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "gui/ConfigDialog.h"
#include "gui/HistoryRetentionRow.h"
#include "gui/PeerNetworkRows.h"
#include "gui/RoundButton.h"
#include "platform/linux/XdgDesktopIntegration.h"
#include "tests/gui/FakeQuestionPrompt.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestHttpsServer.h"

namespace vexel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Index handed to showPage() by the tests that need this page on screen. It must match the page's
// place in the dialog; the Tab test would notice a shift, because it expects kAssociation to be
// the first control Tab reaches there.
constexpr int kBitTorrentPage = 5;

// Stands in for the engine, which the settings command's test runs for real:
// records what the dialog's Confirm hands it.
class RecordingEngineStore : public PreferenceStore {
public:
    // Appends without looking for an earlier entry, so a key written by two Confirms appears twice
    // and the order of the writes is kept.
    void write(Preference key, const PreferenceValue& value) override {
        writes.emplace_back(key, value);
    }
    // Looks at the key alone, so it tells whether a preference was sent at all; the tests check
    // the value itself through preferences().
    bool wrote(Preference key) const {
        return std::any_of(writes.begin(), writes.end(),
                           [key](const auto& write) { return write.first == key; });
    }
    // Never cleared, and the fixture shares one store among the dialogs of a test. A check that
    // something was not written therefore has to come before a later dialog writes it.
    PreferenceEdits writes;
};

// The engine's limits, secret and tracker list as the settings command reads
// them into the preferences before the dialog opens.
PreferenceEdits engineValues(const char* download, const char* upload, const char* secret = "",
                             const char* trackers = "") {
    // The values are wrapped in std::string so that each is held as text, whatever other types a
    // PreferenceValue can hold. Limits keep their short form, such as "1M" or "0" for unlimited.
    return {{Preference::DownloadLimit, std::string(download)},
            {Preference::UploadLimit, std::string(upload)},
            {Preference::RpcSecret, std::string(secret)},
            {Preference::Trackers, std::string(trackers)}};
}

// Builds the dialog over a sandboxed settings file and desktop, with a recording engine and a
// scripted prompt. A test prepares files or integration state, calls shown(), works the controls
// by object name, presses a button and then looks at preferences(), the Settings file,
// m_integration, m_engine or m_prompt. Calling shown() again imitates the next start: new
// Preferences read what the previous dialog left on disk, while engine values have to be passed in
// anew.
class ConfigDialogTest : public ::testing::Test {
protected:
    // The preferences behind the latest dialog shown. The list is empty until shown() has run, and
    // back() on an empty vector is undefined, so call shown() first.
    const Preferences& preferences() const { return *m_preferences.back(); }

    void SetUp() override {
        // The translator is global to the process and keeps the first text loaded for a key.
        // Loading English again is harmless here, but it would not replace another language left
        // behind by an earlier test.
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
        std::filesystem::create_directories(m_sandbox.path("opt"));
        // A stub stands in for the program, so the integration has an executable file at the path
        // it was given. The folder has to exist before the file can be written.
        test::writeFile(m_exePath, "#!/bin/sh\n");
        std::filesystem::permissions(m_exePath, std::filesystem::perms::owner_all);
    }

    // The preferences as a start of the program reads them, wired to the
    // desktop as the program wires them, and the dialog over them.
    // Each dialog gets preferences and a download of its own, kept until the
    // test ends, after its dialogs.
    std::unique_ptr<ConfigDialog> shown(const PreferenceEdits& engine = {}, int upnpStatus = 0) {
        // The reference points into the vector, which does not grow again during this call. The
        // Preferences object lives on the heap, so the dialog's reference to it survives later
        // calls that do enlarge the vector.
        auto& preferences = m_preferences.emplace_back(std::make_unique<Preferences>(m_iniPath));
        preferences->setStore(PreferenceHome::Desktop, &m_desktop);
        preferences->setStore(PreferenceHome::Engine, &m_engine);
        // Each notification replaces m_changed, so it holds the latest set and not a sum over
        // several changes.
        preferences->observe([this](const PreferenceSet& changed) { m_changed = changed; });
        // Reads the settings file and the desktop as they are now. Whatever a test wants the
        // dialog to open with must be in place before shown() is called.
        m_desktop.read(*preferences);
        for (const auto& [key, value] : engine) {
            // reload() takes a value in without sending it to the engine store:
            // ConfirmStoresTheValues loads an upload limit this way and then expects that it was
            // never written.
            preferences->reload(key, value);
        }
        // Takes the certificate file as it stands at this moment, so a derived fixture has to set
        // m_trackerCaFile before the first shown().
        auto& download =
            m_downloads.emplace_back(std::make_unique<TrackerListDownload>(m_trackerCaFile));
        // The dialog asks its questions through m_prompt, which answers at once; a real message
        // box would wait for a user and stop the test.
        auto dialog = std::make_unique<ConfigDialog>(*preferences, *download, m_prompt);
        dialog->setUpnpStatus(upnpStatus);
        dialog->show();
        // Key presses, focus and grabs need a window that is really up. EXPECT is used because the
        // ASSERT macros return without a value and so cannot stand in a function that returns a
        // dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Searches all descendants, so controls inside pages and rows are found too. T may be a base
    // class, as QAbstractButton is for check boxes and push buttons alike. The result is null if
    // no child has both the name and the type, and most callers use it unchecked.
    template <typename T>
    static T* control(ConfigDialog& dialog, const char* name) {
        return dialog.findChild<T*>(name);
    }

    // QAbstractButton::click() acts at once and also works on a button whose page is hidden, so
    // tests need not show the page first. On a disabled button it does nothing.
    static void click(ConfigDialog& dialog, const char* name) {
        control<QPushButton>(dialog, name)->click();
    }

    // Identifies the file behind a path, so that comparing the number before and after an action
    // shows whether another file has taken its place. 0 means that stat failed.
    static ino_t inode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // The prompt records a question as its text, " | " and its caption. Both are translated at the
    // time of the call, so the language loaded must be the one the dialog used.
    static std::string dropQuestion() {
        return translate("all_changes_will_be_dropped") + " | " + translate("prompt");
    }

    // Members are built from the top down and destroyed from the bottom up. The sandbox comes
    // first because the paths below are made from it, and the stores come before m_preferences,
    // which holds pointers to them and so must go first.
    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    test::FakeQuestionPrompt m_prompt;
    std::string m_exePath = m_sandbox.path("opt/vexel");
    std::string m_iniPath = m_sandbox.path("Vexel.ini");
    // Needs m_exePath and m_prompt, both declared above it, to be built already. m_desktop in turn
    // works through this object.
    XdgDesktopIntegration m_integration{m_exePath, m_prompt};
    DesktopPreferenceStore m_desktop{m_integration};
    RecordingEngineStore m_engine;
    // Empty for the plain dialog tests; TrackerFetchTest fills it with the certificate of its
    // local server.
    std::string m_trackerCaFile;
    std::vector<std::unique_ptr<Preferences>> m_preferences;
    std::vector<std::unique_ptr<TrackerListDownload>> m_downloads;
    // What the last Confirm changed.
    PreferenceSet m_changed;
};

TEST_F(ConfigDialogTest, BothLanguagesShowTheirTexts) {
    struct Template {
        const char* file;
        const char* caption;
        // Maps a control's object name to the UTF-8 text it should show.
        std::map<std::string, const char*> texts;
    };
    const Template templates[] = {
        {"en.dat",
         "Vexel Config",
         {{ConfigDialog::kAutostart, "Autostart"},
          {ConfigDialog::kGenerate, "Generate"},
          {ConfigDialog::kShowSecret, "Show"},
          {ConfigDialog::kGetTracker, "Get Tracker"},
          {ConfigDialog::kAutoShutdown, "Auto shutdown when downloads are completing"},
          {ConfigDialog::kPopWindow, "Pop Window when starting"},
          {ConfigDialog::kAssociation, "Associated with .torrent file*"},
          {ConfigDialog::kMagnetAssociation, "Open magnet links with Vexel"},
          {ConfigDialog::kUpnp, "Enable UPnP*"},
          {ConfigDialog::kPreventSleep, "Prevent system sleep"},
          {ConfigDialog::kBrowserIntegration, "Browser integration"},
          {ConfigDialog::kWatchClipboard, "Watch the clipboard for links"},
          {ConfigDialog::kChooseFiles, "Choose files before a torrent starts"},
          {ConfigDialog::kTutorials, "Tutorials"},
          {ConfigDialog::kConfirm, "Confirm"},
          {ConfigDialog::kCancel, "Cancel"}}},
        {"zh.dat",
         "高级设置",
         {{ConfigDialog::kAutostart, "开机自启"},
          {ConfigDialog::kGenerate, "生成"},
          {ConfigDialog::kShowSecret, "显示"},
          {ConfigDialog::kGetTracker, "获取Tracker"},
          {ConfigDialog::kAutoShutdown, "下载完成自动关机(没有正在下载的任务会立即关机)"},
          {ConfigDialog::kPopWindow, "启动时启动主界面"},
          {ConfigDialog::kAssociation, "是否使用Vexel关联种子文件(.torrent)*"},
          {ConfigDialog::kMagnetAssociation, "使用Vexel打开磁力链接"},
          {ConfigDialog::kUpnp, "启用路由器穿透(UPnP)*"},
          {ConfigDialog::kPreventSleep, "阻止系统休眠"},
          {ConfigDialog::kBrowserIntegration, "浏览器集成"},
          {ConfigDialog::kWatchClipboard, "监视剪贴板中的链接"},
          {ConfigDialog::kChooseFiles, "下载种子前选择文件"},
          {ConfigDialog::kTutorials, "配置教程"},
          {ConfigDialog::kConfirm, "确定"},
          {ConfigDialog::kCancel, "取消"}}},
    };
    // QPixmap::save() does not create folders, so the screenshots further down would fail without
    // this. mkpath() also succeeds when the folder is already there.
    QDir().mkpath(VEXEL_ARTIFACT_DIR);
    for (const auto& form : templates) {
        // A table keeps the first text of a key: start from an empty one.
        Translator::global() = Translator();
        // Has to come before shown(), as the dialog under test must be built with this language's
        // texts.
        Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR "/") + form.file);
        auto dialog = shown(engineValues("1M", "0", "secret", "udp://a.example:80/announce"));
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(form.caption));
        for (const auto& [name, text] : form.texts) {
            const auto* button = control<QAbstractButton>(*dialog, name.c_str());
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->text(), QString::fromUtf8(text)) << name;
        }
        // Only the first item is translated; the speeds read the same in both languages. Their
        // order matters to other tests, which choose by index: 0 is unlimited, 3 is 512KB/s and 4
        // is 1MB/s.
        const auto* box = control<QComboBox>(*dialog, ConfigDialog::kDownloadBox);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        EXPECT_EQ(items.join(","), QString::fromStdString(translate("config_unlimited")) +
                                       ",128KB/s,256KB/s,512KB/s,1MB/s,2MB/s,4MB/s,8MB/s");
        EXPECT_FALSE(control<QPushButton>(*dialog, ConfigDialog::kIndicator)->isEnabled());
        // The first two letters of the table's name tell the pictures apart: "en.dat" gives
        // settings_dialog_en.png.
        const QString file = QStringLiteral(VEXEL_ARTIFACT_DIR "/settings_dialog_%1.png")
                                 .arg(QString::fromLatin1(form.file).left(2));
        EXPECT_TRUE(dialog->grab().save(file));
    }
    // Leaves English behind for the tests that follow in this process. Without the empty table the
    // Chinese texts would win over those that SetUp loads.
    Translator::global() = Translator();
    Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
}

// Keyboard users and the whole-program test (Shift+Tab from the first box to
// the automatic-shutdown box) rely on this order.
// The list of pages first, then each page's controls from the top, then the
// buttons; Tab reaches only the page shown.
TEST_F(ConfigDialogTest, TabOrderRunsFromThePagesListThroughEachPage) {
    auto dialog = shown();
    // The focus chain is a ring that returns to the dialog, which ends the loop. Visibility is
    // deliberately no condition, so controls on hidden pages are listed; disabled ones, such as
    // the indicator and the history count, drop out.
    QStringList order;
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog.get();
         widget = widget->nextInFocusChain()) {
        // The dialog's named controls, those inside a row of their own too
        // (the line edit of an editable box or a spin box is part of it).
        if (dialog->isAncestorOf(widget) && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QStringLiteral("qt_")) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            order << widget->objectName();
        }
    }
    // Joined into one string, so a failure shows both orders in full. A new control that takes Tab
    // has to be added here at its place in the chain.
    EXPECT_EQ(order.join(",").toStdString(),
              "configPages,autostartBox,languageBox,popWindowBox,watchClipboardBox,"
              "preventSleepBox,autoShutdownBox,downloadNoticesBox,downloadFolderEdit,"
              "chooseFolderButton,chooseFilesBox,connectionsBox,"
              "historyKeepBox,sortByCategoryBox,categoryList,addCategoryButton,"
              "categoryNameEdit,categoryExtensionsEdit,categorySitesEdit,categoryFolderEdit,"
              "categoryChooseFolderButton,downloadLimitBox,"
              "uploadLimitBox,scheduleModeBox,limitedDownloadBox,limitedUploadBox,speedPlanBox,"
              "speedPlanGrid,torrentAssociationBox,magnetAssociationBox,upnpBox,dhtBox,"
              "listenPortBox,dhtPortBox,getTrackerButton,trackersEdit,browserIntegrationBox,"
              "secretEdit,showSecretButton,"
              "generateButton,developerModeBox,logFolderButton,tutorialsButton,confirmButton,"
              "cancelButton");
    EXPECT_EQ(dialog->focusWidget()->objectName(), QString::fromLatin1(ConfigDialog::kPages));
    // Tab from the list goes into the page shown, past the hidden ones.
    dialog->showPage(kBitTorrentPage);
    // The key goes to the widget that has the focus, still the list of pages, since showPage() is
    // expected not to move it.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog->focusWidget(), control<QCheckBox>(*dialog, ConfigDialog::kAssociation));
}

// The engine's connections per server: shown as it runs, sent back at
// Confirm; an engine that did not tell is not sent one.
TEST_F(ConfigDialogTest, ConnectionsPerServerComeFromTheEngineAndGoBack) {
    {
        // This case runs first because m_engine keeps its writes: after the second dialog's
        // Confirm, wrote() would be true for good.
        auto dialog = shown(engineValues("0", "0"));
        click(*dialog, ConfigDialog::kConfirm);
        EXPECT_FALSE(m_engine.wrote(Preference::Connections));
    }
    PreferenceEdits engine = engineValues("0", "0");
    // Added by hand because engineValues() leaves the connections out, which is how an engine that
    // did not tell is represented.
    engine.emplace_back(Preference::Connections, std::string("8"));
    auto dialog = shown(engine);
    auto* connections = control<QSpinBox>(*dialog, ConfigDialog::kConnections);
    EXPECT_EQ(connections->value(), 8);
    EXPECT_EQ(connections->maximum(), 16);
    connections->setValue(4);
    click(*dialog, ConfigDialog::kConfirm);
    EXPECT_TRUE(m_engine.wrote(Preference::Connections));
    EXPECT_EQ(preferences().text(Preference::Connections), "4");
}

TEST_F(ConfigDialogTest, TheLogFolderButtonShowsOnlyWithAFolder) {
    auto dialog = shown();
    auto* open = control<QPushButton>(*dialog, ConfigDialog::kLogFolder);
    // A widget on a page that is not shown counts as invisible in any case. With its page, the
    // last one, on screen, the check depends on the missing folder alone.
    dialog->showPage(dialog->pageCount() - 1);
    EXPECT_FALSE(open->isVisible());
    dialog->setLogFolder(m_sandbox.path("state"));
    EXPECT_TRUE(open->isVisible());
}

TEST_F(ConfigDialogTest, TheSecretShowsOnlyOnRequest) {
    auto dialog = shown();
    auto* secret = control<QLineEdit>(*dialog, ConfigDialog::kSecret);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    click(*dialog, ConfigDialog::kShowSecret);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
    // The same button works both ways: a second press masks the secret again.
    click(*dialog, ConfigDialog::kShowSecret);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
}

TEST_F(ConfigDialogTest, OpeningSelectsTheLimitsItems) {
    // Pairs an engine limit with the index expected in both boxes. "0" is unlimited at index 0,
    // "1M" is 1MB/s at index 4, and "300K" matches no item, so nothing is selected (-1).
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1M", 4}, {"300K", -1}};
    for (const auto& [limit, index] : cases) {
        auto dialog = shown(engineValues(limit, limit));
        EXPECT_EQ(control<QComboBox>(*dialog, ConfigDialog::kDownloadBox)->itemText(0),
                  QString::fromStdString(translate("config_unlimited")));
        EXPECT_EQ(control<QComboBox>(*dialog, ConfigDialog::kDownloadBox)->currentIndex(), index);
        EXPECT_EQ(control<QComboBox>(*dialog, ConfigDialog::kUploadBox)->currentIndex(), index);
    }
}

TEST_F(ConfigDialogTest, OpeningReadsTheSettingsFileAndTheDesktop) {
    // Written before shown(), which reads the file while it builds the preferences; a later write
    // would not reach this dialog.
    SettingsFile(m_iniPath).writeInt("isstartariang", 0);
    SettingsFile(m_iniPath).writeInt("choosefiles", 1);
    // Autostart is not a line in the Settings file here: the box is ticked because the desktop
    // itself reports the registration.
    ASSERT_TRUE(m_integration.enableAutostart());
    auto dialog = shown();
    EXPECT_TRUE(control<QCheckBox>(*dialog, ConfigDialog::kChooseFiles)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*dialog, ConfigDialog::kAutostart)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kPopWindow)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kAssociation)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kMagnetAssociation)->isChecked());
    // "upnp" is missing and counts as on; "iswatchclipboard" as off.
    EXPECT_TRUE(control<QCheckBox>(*dialog, ConfigDialog::kUpnp)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kWatchClipboard)->isChecked());
    dialog.reset();
    SettingsFile(m_iniPath).writeInt("iswatchclipboard", 1);
    // The temporary dialog lives until the end of the full expression, long enough for the check
    // to read its box.
    EXPECT_TRUE(control<QCheckBox>(*shown(), ConfigDialog::kWatchClipboard)->isChecked());
}

TEST_F(ConfigDialogTest, ConfirmStoresTheValues) {
    ASSERT_TRUE(m_integration.enableAutostart());
    // Taken before the dialog opens, to be compared after Confirm: a box that stays ticked must
    // not cause the entry to be made again.
    const ino_t autostartFile = inode(m_integration.autostartPath());
    // "300K" matches no item of the upload box. It is left unselected on purpose, to see what
    // Confirm does with a limit the box cannot show.
    auto dialog = shown(engineValues("0", "300K"));
    control<QComboBox>(*dialog, ConfigDialog::kDownloadBox)->setCurrentIndex(3);
    control<QLineEdit>(*dialog, ConfigDialog::kSecret)->setText("typed secret");
    control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->setPlainText("udp://t.example:1");
    control<QCheckBox>(*dialog, ConfigDialog::kPopWindow)->setChecked(false);
    control<QCheckBox>(*dialog, ConfigDialog::kUpnp)->setChecked(false);
    control<QCheckBox>(*dialog, ConfigDialog::kAutoShutdown)->setChecked(true);
    control<QCheckBox>(*dialog, ConfigDialog::kPreventSleep)->setChecked(true);
    control<QCheckBox>(*dialog, ConfigDialog::kWatchClipboard)->setChecked(true);
    // Off at first.
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kChooseFiles)->isChecked());
    control<QCheckBox>(*dialog, ConfigDialog::kChooseFiles)->setChecked(true);
    // The history is kept for ever at first; a limit of days starts at 90.
    auto* keep = control<QComboBox>(*dialog, HistoryRetentionRow::kKind);
    auto* count = control<QSpinBox>(*dialog, HistoryRetentionRow::kCount);
    EXPECT_EQ(keep->currentIndex(), 0);
    EXPECT_FALSE(count->isEnabled());
    // A Down key on the closed box moves it from the first item to the second, the way a keyboard
    // user would change it.
    QTest::keyClick(keep, Qt::Key_Down);
    EXPECT_TRUE(count->isEnabled());
    EXPECT_EQ(count->value(), 90);
    count->setValue(30);
    // The desktop's language at first; the user's own from the next start.
    auto* language = control<QComboBox>(*dialog, ConfigDialog::kLanguageBox);
    EXPECT_EQ(language->currentIndex(), 0);
    // The third item is Chinese: Confirm is expected to store it as "zh", not as an index.
    language->setCurrentIndex(2);
    auto* folder = control<QLineEdit>(*dialog, ConfigDialog::kDownloadFolder);
    EXPECT_TRUE(folder->text().isEmpty()) << "the desktop's folder at first";
    // The spaces around the path must be gone from the stored value, while the Chinese characters
    // must come back from the file unharmed.
    folder->setText(QStringLiteral(" /srv/下载 "));
    // DHT on and both ports chosen by the program at first; without DHT its
    // port cannot be chosen.
    auto* dht = control<QCheckBox>(*dialog, PeerNetworkRows::kDht);
    auto* listenPort = control<QSpinBox>(*dialog, PeerNetworkRows::kListenPort);
    auto* dhtPort = control<QSpinBox>(*dialog, PeerNetworkRows::kDhtPort);
    EXPECT_TRUE(dht->isChecked());
    EXPECT_EQ(listenPort->text(), "Automatic");
    EXPECT_EQ(dhtPort->text(), "Automatic");
    dht->setChecked(false);
    EXPECT_FALSE(dhtPort->isEnabled());
    // Only this port is chosen. The DHT port stays at "Automatic", which the file stores as 0.
    listenPort->setValue(51413);
    click(*dialog, ConfigDialog::kConfirm);

    EXPECT_EQ(dialog->result(), ConfigDialog::kAccepted);
    EXPECT_FALSE(dialog->isVisible());
    const Preferences& stored = preferences();
    // Index 3 reads 512KB/s in the box but is stored in the engine's short form.
    EXPECT_EQ(stored.text(Preference::DownloadLimit), "512K");
    // No item was selected: the engine is not sent the limit, which stays.
    EXPECT_FALSE(m_engine.wrote(Preference::UploadLimit));
    EXPECT_EQ(stored.text(Preference::UploadLimit), "300K");
    EXPECT_EQ(stored.text(Preference::RpcSecret), "typed secret");
    EXPECT_EQ(stored.text(Preference::Trackers), "udp://t.example:1");
    EXPECT_TRUE(stored.flag(Preference::AutoShutdown));
    EXPECT_TRUE(stored.flag(Preference::PreventSleep));
    const SettingsFile settings(m_iniPath);
    // "?" is the answer for a missing key, so these checks tell a stored 0 from a line that was
    // never written.
    EXPECT_EQ(settings.readText("isstartariang", "?"), "0");
    EXPECT_EQ(settings.readText("upnp", "?"), "0");
    EXPECT_TRUE(stored.flag(Preference::WatchClipboard));
    EXPECT_EQ(settings.readText("iswatchclipboard", "?"), "1");
    EXPECT_EQ(settings.readText("choosefiles", "?"), "1");
    EXPECT_TRUE(stored.flag(Preference::ChooseFiles));
    EXPECT_EQ(settings.readText("historykeepdays", "?"), "30");
    EXPECT_EQ(settings.readText("language", "?"), "zh");
    EXPECT_EQ(settings.readText("dir", "?"), "/srv/下载");
    // The history is limited either by days or by entries; with 30 days chosen, the limit on
    // entries is stored as 0.
    EXPECT_EQ(settings.readText("historykeepentries", "?"), "0");
    EXPECT_EQ(settings.readText("listenport", "?"), "51413");
    EXPECT_EQ(settings.readText("dhtlistenport", "?"), "0");
    EXPECT_FALSE(stored.flag(Preference::Dht));
    EXPECT_TRUE(m_engine.wrote(Preference::Dht));
    // The services hear of what changed, and only of that.
    EXPECT_EQ(m_changed,
              (PreferenceSet{Preference::StartFrontEnd, Preference::Upnp, Preference::ChooseFiles,
                             Preference::HistoryKeepDays, Preference::Language,
                             Preference::DownloadFolder, Preference::WatchClipboard,
                             Preference::DownloadLimit, Preference::Trackers,
                             Preference::AutoShutdown, Preference::RpcSecret,
                             Preference::PreventSleep, Preference::ListenPort, Preference::Dht}));
    // Autostart ticked and already registered, association clear and absent:
    // nothing written.
    EXPECT_EQ(inode(m_integration.autostartPath()), autostartFile);
    EXPECT_FALSE(std::filesystem::exists(m_integration.handlerPath()));
    EXPECT_FALSE(std::filesystem::exists(m_integration.mimeAppsPath()));
    EXPECT_TRUE(m_prompt.shown().empty());
}

TEST_F(ConfigDialogTest, ConfirmSwitchesAutostartAssociationAndBrowserIntegration) {
    auto dialog = shown(engineValues("0", "0"));
    control<QComboBox>(*dialog, ConfigDialog::kUploadBox)->setCurrentIndex(0);
    control<QCheckBox>(*dialog, ConfigDialog::kAutostart)->setChecked(true);
    control<QCheckBox>(*dialog, ConfigDialog::kAssociation)->setChecked(true);
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kBrowserIntegration)->isChecked());
    control<QCheckBox>(*dialog, ConfigDialog::kBrowserIntegration)->setChecked(true);
    click(*dialog, ConfigDialog::kConfirm);
    // Choosing the unlimited item gives "0", unlike the unselected box in ConfirmStoresTheValues,
    // which leaves the limit alone.
    EXPECT_EQ(preferences().text(Preference::UploadLimit), "0");
    EXPECT_TRUE(m_integration.isAutostart());
    EXPECT_TRUE(m_integration.isTorrentAssociated());
    EXPECT_FALSE(m_integration.isMagnetAssociated());
    const std::string firefoxManifest =
        m_sandbox.path("home/.mozilla/native-messaging-hosts/io.github.vexel.vexel.json");
    // The manifest names vexel-open in the folder of the program's own executable, so its path
    // follows from m_exePath.
    EXPECT_THAT(test::readFile(firefoxManifest), HasSubstr(m_sandbox.path("opt/vexel-open")));

    // The magnet box alone: the .torrent association it shares the entry with
    // stays, and is shown ticked on the next opening.
    auto magnet = shown(engineValues("0", "0"));
    // This dialog has new preferences, so the tick comes from what the first Confirm registered on
    // the desktop.
    EXPECT_TRUE(control<QCheckBox>(*magnet, ConfigDialog::kAssociation)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*magnet, ConfigDialog::kMagnetAssociation)->isChecked());
    control<QCheckBox>(*magnet, ConfigDialog::kMagnetAssociation)->setChecked(true);
    click(*magnet, ConfigDialog::kConfirm);
    EXPECT_TRUE(m_integration.isMagnetAssociated());
    EXPECT_TRUE(m_integration.isTorrentAssociated());

    auto again = shown(engineValues("0", "0"));
    EXPECT_TRUE(control<QCheckBox>(*again, ConfigDialog::kMagnetAssociation)->isChecked());
    // Clears everything in one Confirm. The handler entry serves both associations, so it may
    // disappear only now that neither is wanted.
    control<QCheckBox>(*again, ConfigDialog::kAutostart)->setChecked(false);
    control<QCheckBox>(*again, ConfigDialog::kAssociation)->setChecked(false);
    control<QCheckBox>(*again, ConfigDialog::kMagnetAssociation)->setChecked(false);
    EXPECT_TRUE(control<QCheckBox>(*again, ConfigDialog::kBrowserIntegration)->isChecked());
    control<QCheckBox>(*again, ConfigDialog::kBrowserIntegration)->setChecked(false);
    click(*again, ConfigDialog::kConfirm);
    EXPECT_FALSE(m_integration.isAutostart());
    EXPECT_FALSE(m_integration.isTorrentAssociated());
    EXPECT_FALSE(m_integration.isMagnetAssociated());
    EXPECT_FALSE(std::filesystem::exists(m_integration.handlerPath()));
    EXPECT_FALSE(std::filesystem::exists(firefoxManifest));
    EXPECT_TRUE(m_prompt.shown().empty());
}

TEST_F(ConfigDialogTest, CancelCloseAndKeysAskBeforeDropping) {
    auto dialog = shown();
    // One answer holds for all questions until the next answerWith(), so the three attempts below
    // are all refused.
    m_prompt.answerWith(MessageAnswer::Cancel);
    click(*dialog, ConfigDialog::kCancel);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // ElementsAre also fixes the number: the button, the window's close and Escape ask exactly
    // once each.
    EXPECT_THAT(m_prompt.shown(), ElementsAre(dropQuestion(), dropQuestion(), dropQuestion()));
    EXPECT_EQ(m_prompt.styles().front(), MessageIcon::Warning | MessageButtons::OkCancel);

    m_prompt.answerWith(MessageAnswer::Ok);
    click(*dialog, ConfigDialog::kCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), ConfigDialog::kCancelled);

    // A new dialog is needed for each way out, as the one before has ended. The prompt still
    // answers Ok.
    auto closed = shown();
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    // Closing the window has a result of its own, whereas Escape counts as the Cancel button.
    EXPECT_EQ(closed->result(), ConfigDialog::kClosed);

    auto escaped = shown();
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());
    EXPECT_EQ(escaped->result(), ConfigDialog::kCancelled);
    // Opening and dropping four dialogs... must leave no Settings file behind: nothing is written
    // without a Confirm.
    EXPECT_FALSE(std::filesystem::exists(m_iniPath));
}

TEST_F(ConfigDialogTest, EnterRunsConfirm) {
    auto dialog = shown(engineValues("1M", "2M"));
    control<QLineEdit>(*dialog, ConfigDialog::kSecret)->setFocus();
    // Return is pressed inside the dialog and not on the Confirm button, which shows that the key
    // alone is enough to accept.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), ConfigDialog::kAccepted);
    EXPECT_EQ(preferences().text(Preference::DownloadLimit), "1M");
    EXPECT_EQ(preferences().text(Preference::UploadLimit), "2M");
    // No Settings file existed before, so these are the defaults that the boxes showed, written
    // out by Confirm: UPnP on, watching the clipboard off.
    EXPECT_EQ(SettingsFile(m_iniPath).readText("upnp", "?"), "1");
    EXPECT_EQ(SettingsFile(m_iniPath).readText("iswatchclipboard", "?"), "0");
}

TEST_F(ConfigDialogTest, GeneratorDrawsTwentyCharactersOfTheAlphabet) {
    auto dialog = shown();
    const std::string alphabet = ConfigDialog::kSecretAlphabet;
    EXPECT_EQ(alphabet.size(), 37u);
    // A set drops duplicates, so its size at the end tells whether the two secrets differed.
    std::set<std::string> secrets;
    for (int press = 0; press < 2; ++press) {
        click(*dialog, ConfigDialog::kGenerate);
        const std::string secret =
            control<QLineEdit>(*dialog, ConfigDialog::kSecret)->text().toStdString();
        EXPECT_EQ(secret.size(), ConfigDialog::kSecretLength);
        // npos means that no character lies outside the alphabet.
        EXPECT_EQ(secret.find_first_not_of(alphabet), std::string::npos) << secret;
        secrets.insert(secret);
    }
    // Two presses within one second differ.
    EXPECT_EQ(secrets.size(), 2u);
}

TEST_F(ConfigDialogTest, IndicatorColourFollowsTheUpnpStatus) {
    // Pairs a UPnP status with the colour expected for it: one negative value, zero and two
    // positive ones, of which 2 is green and 7 black.
    const std::pair<int, QColor> cases[] = {
        {-5, QColor(0, 153, 204)},
        {0, QColor(255, 255, 102)},
        {2, QColor(0, 153, 102)},
        {7, QColor(0, 0, 0)},
    };
    for (const auto& [status, colour] : cases) {
        auto dialog = shown({}, status);
        auto* indicator = control<RoundButton>(*dialog, ConfigDialog::kIndicator);
        // A page not shown yet has not been laid out.
        dialog->showPage(kBitTorrentPage);
        // The middle pixel lies well inside the round shape, away from its smoothed edge and the
        // background around it.
        const QImage image = indicator->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), colour) << status;
    }
}

// Runs the Get Tracker button against a local HTTPS server, so the real download code is used.
// Each test sets the server's answer, then startFetch() presses the button and waits for the end,
// after which the box, the prompt and the log can be checked.
class TrackerFetchTest : public ConfigDialogTest {
protected:
    void SetUp() override {
        // The base goes first to load the texts and create the program file. The certificate must
        // be set before a test calls shown(), which hands it to the download.
        ConfigDialogTest::SetUp();
        m_trackerCaFile = m_server.caFile();
    }

    // The host is the dialog's preference, as "trackerhost" in the Settings file.
    void startFetch(ConfigDialog& dialog, const std::string& host) {
        // Changes the latest preferences, so the dialog passed in must be the last one shown. The
        // change comes before the click, in time for the download it starts.
        m_preferences.back()->change({{Preference::TrackerHost, host}});
        auto* button = control<QPushButton>(dialog, ConfigDialog::kGetTracker);
        button->click();
        // Checked before any events are processed: the click itself must disable the button, which
        // keeps a second fetch from starting meanwhile.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text().toStdString(), translate("waiting"));
        // Runs the event loop, which the download needs to make progress, until the button is
        // enabled again or 30 seconds have passed.
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 30000));
        EXPECT_EQ(button->text().toStdString(), translate("get_tracker"));
    }

    // Being a member of the derived class, it is built after the base's sandbox, whose root it
    // uses, and destroyed before it.
    test::TestHttpsServer m_server{m_sandbox.root()};
};

TEST_F(TrackerFetchTest, ListFillsTheTrackerBox) {
    ASSERT_TRUE(m_server.running());
    // The line end is "\r\n" here but "\n" in the check below, since the text box gives its line
    // breaks back as "\n".
    m_server.answer(200, "udp://a.example:80/announce,udp://b.example:80/announce\r\n");
    auto dialog = shown(engineValues("0", "0", "", "old"));
    // An edit on another control shows that the finished download fills the tracker box alone and
    // does not reload the whole dialog.
    control<QLineEdit>(*dialog, ConfigDialog::kSecret)->setText("unsaved edit");
    startFetch(*dialog, m_server.host());
    EXPECT_EQ(control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->toPlainText(),
              "udp://a.example:80/announce,udp://b.example:80/announce\n");
    EXPECT_EQ(control<QLineEdit>(*dialog, ConfigDialog::kSecret)->text(), "unsaved edit");
    EXPECT_THAT(m_prompt.shown(),
                ElementsAre(translate("get_trackerlist_success") + " | " + translate("prompt")));
}

TEST_F(TrackerFetchTest, FailuresKeepTheBoxAndEndWithTheButtonEnabled) {
    ASSERT_TRUE(m_server.running());
    auto dialog = shown(engineValues("0", "0", "", "old"));
    // Three ways to fail follow: an error status whose page must not land in the box, a success
    // with an empty body, and a port where no server answers.
    m_server.answer(404, "<html>Not Found</html>");
    startFetch(*dialog, m_server.host());
    m_server.answer(200, "");
    startFetch(*dialog, m_server.host());
    startFetch(*dialog, "127.0.0.1:" + std::to_string(test::freeTcpPort()));
    EXPECT_EQ(control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->toPlainText(), "old");
    const std::string failed = translate("get_trackerlist_failed") + " | " + translate("prompt");
    // All three failures show the user the same message, once each; the log is where the kinds of
    // error are told apart.
    EXPECT_THAT(m_prompt.shown(), ElementsAre(failed, failed, failed));
    const std::string log = m_log.text();
    EXPECT_THAT(log, HasSubstr("Net error(OnBnClickedButton1): get trackerlist failed"));
    EXPECT_THAT(log, HasSubstr("Net error(OnBnClickedButton1): network error occur"));
    // Pressed again after a failure, the button works.
    m_server.answer(200, "udp://c.example:80/announce");
    startFetch(*dialog, m_server.host());
    EXPECT_EQ(control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->toPlainText(),
              "udp://c.example:80/announce");
    // Only the last entry is compared, as the three failures are still in the prompt's list.
    EXPECT_EQ(m_prompt.shown().back(),
              translate("get_trackerlist_success") + " | " + translate("prompt"));
}

}  // namespace
}  // namespace vexel
