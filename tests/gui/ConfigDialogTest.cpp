// SPDX-License-Identifier: MIT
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
#include <QTest>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "gui/ConfigDialog.h"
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

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
        std::filesystem::create_directories(m_sandbox.path("opt"));
        test::writeFile(m_exePath, "#!/bin/sh\n");
        std::filesystem::permissions(m_exePath, std::filesystem::perms::owner_all);
    }

    std::unique_ptr<ConfigDialog> shown(ConfigValues values = {}) {
        auto dialog = std::make_unique<ConfigDialog>(m_iniPath, m_integration, m_prompt);
        dialog->values() = std::move(values);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    template <typename T>
    static T* control(ConfigDialog& dialog, const char* name) {
        return dialog.findChild<T*>(name);
    }

    static void click(ConfigDialog& dialog, const char* name) {
        control<QPushButton>(dialog, name)->click();
    }

    static ino_t inode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    static std::string dropQuestion() {
        return translate("all_changes_will_be_dropped") + " | " + translate("prompt");
    }

    test::Sandbox m_sandbox;
    test::LogCapture m_log;
    test::FakeQuestionPrompt m_prompt;
    std::string m_exePath = m_sandbox.path("opt/vexel");
    std::string m_iniPath = m_sandbox.path("Vexel.ini");
    XdgDesktopIntegration m_integration{m_exePath, m_prompt};
};

TEST_F(ConfigDialogTest, BothLanguagesShowTheirTexts) {
    struct Template {
        const char* file;
        const char* caption;
        std::map<std::string, const char*> texts;
    };
    const Template templates[] = {
        {"en.dat",
         "Vexel Config",
         {{ConfigDialog::kAutostart, "Autostart"},
          {ConfigDialog::kGenerate, "generate"},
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
    QDir().mkpath(VEXEL_ARTIFACT_DIR);
    for (const auto& form : templates) {
        // A table keeps the first text of a key: start from an empty one.
        Translator::global() = Translator();
        Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR "/") + form.file);
        auto dialog = shown({"1M", "0", "secret", "udp://a.example:80/announce"});
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(form.caption));
        for (const auto& [name, text] : form.texts) {
            const auto* button = control<QAbstractButton>(*dialog, name.c_str());
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->text(), QString::fromUtf8(text)) << name;
        }
        const auto* box = control<QComboBox>(*dialog, ConfigDialog::kDownloadBox);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        EXPECT_EQ(items.join(","), "NO,128KB/s,256KB/s,512KB/s,1MB/s,2MB/s,4MB/s,8MB/s");
        EXPECT_FALSE(control<QPushButton>(*dialog, ConfigDialog::kIndicator)->isEnabled());
        const QString file = QStringLiteral(VEXEL_ARTIFACT_DIR "/settings_dialog_%1.png")
                                 .arg(QString::fromLatin1(form.file).left(2));
        EXPECT_TRUE(dialog->grab().save(file));
    }
    Translator::global() = Translator();
    Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
}

// Keyboard users and the whole-program test (Shift+Tab from the first box to
// the automatic-shutdown box) rely on this order.
TEST_F(ConfigDialogTest, TabOrderRunsRowByRow) {
    auto dialog = shown();
    QStringList order;
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog.get();
         widget = widget->nextInFocusChain()) {
        if (widget->parentWidget() == dialog.get() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            order << widget->objectName();
        }
    }
    EXPECT_EQ(order.join(",").toStdString(),
              "autostartBox,downloadLimitBox,uploadLimitBox,secretEdit,generateButton,"
              "getTrackerButton,trackersEdit,autoShutdownBox,popWindowBox,torrentAssociationBox,"
              "magnetAssociationBox,upnpBox,preventSleepBox,browserIntegrationBox,"
              "watchClipboardBox,chooseFilesBox,tutorialsButton,confirmButton,cancelButton");
    EXPECT_EQ(dialog->focusWidget(), control<QCheckBox>(*dialog, ConfigDialog::kAutostart));
}

TEST_F(ConfigDialogTest, OpeningSelectsTheLimitsItems) {
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1M", 4}, {"300K", -1}};
    for (const auto& [limit, index] : cases) {
        ConfigValues values;
        values.downloadLimit = limit;
        values.uploadLimit = limit;
        auto dialog = shown(values);
        EXPECT_EQ(control<QComboBox>(*dialog, ConfigDialog::kDownloadBox)->currentIndex(), index);
        EXPECT_EQ(control<QComboBox>(*dialog, ConfigDialog::kUploadBox)->currentIndex(), index);
    }
}

TEST_F(ConfigDialogTest, OpeningReadsTheSettingsFileAndTheDesktop) {
    SettingsFile(m_iniPath).writeInt("isstartariang", 0);
    SettingsFile(m_iniPath).writeInt(ConfigDialog::kChooseFilesKey, 1);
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
    EXPECT_TRUE(control<QCheckBox>(*shown(), ConfigDialog::kWatchClipboard)->isChecked());
}

TEST_F(ConfigDialogTest, ConfirmStoresTheValues) {
    ASSERT_TRUE(m_integration.enableAutostart());
    const ino_t autostartFile = inode(m_integration.autostartPath());
    ConfigValues values;
    values.downloadLimit = "0";
    values.uploadLimit = "300K";
    auto dialog = shown(values);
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
    click(*dialog, ConfigDialog::kConfirm);

    EXPECT_EQ(dialog->result(), ConfigDialog::kAccepted);
    EXPECT_FALSE(dialog->isVisible());
    const ConfigValues& stored = dialog->values();
    EXPECT_EQ(stored.downloadLimit, "512K");
    // No item was selected: the engine's limit stays.
    EXPECT_EQ(stored.uploadLimit, std::nullopt);
    EXPECT_EQ(stored.secretText, "typed secret");
    EXPECT_EQ(stored.trackers, "udp://t.example:1");
    EXPECT_TRUE(stored.autoShutdown);
    EXPECT_TRUE(stored.preventSleep);
    const SettingsFile settings(m_iniPath);
    EXPECT_EQ(settings.readText("isstartariang", "?"), "0");
    EXPECT_EQ(settings.readText("upnp", "?"), "0");
    EXPECT_TRUE(stored.watchClipboard);
    EXPECT_EQ(settings.readText("iswatchclipboard", "?"), "1");
    EXPECT_EQ(settings.readText(ConfigDialog::kChooseFilesKey, "?"), "1");
    EXPECT_TRUE(stored.chooseFiles);
    // Autostart ticked and already registered, association clear and absent:
    // nothing written.
    EXPECT_EQ(inode(m_integration.autostartPath()), autostartFile);
    EXPECT_FALSE(std::filesystem::exists(m_integration.handlerPath()));
    EXPECT_FALSE(std::filesystem::exists(m_integration.mimeAppsPath()));
    EXPECT_TRUE(m_prompt.shown().empty());
}

TEST_F(ConfigDialogTest, ConfirmSwitchesAutostartAssociationAndBrowserIntegration) {
    auto dialog = shown({"0", "0", "", ""});
    control<QComboBox>(*dialog, ConfigDialog::kUploadBox)->setCurrentIndex(0);
    control<QCheckBox>(*dialog, ConfigDialog::kAutostart)->setChecked(true);
    control<QCheckBox>(*dialog, ConfigDialog::kAssociation)->setChecked(true);
    EXPECT_FALSE(control<QCheckBox>(*dialog, ConfigDialog::kBrowserIntegration)->isChecked());
    control<QCheckBox>(*dialog, ConfigDialog::kBrowserIntegration)->setChecked(true);
    click(*dialog, ConfigDialog::kConfirm);
    EXPECT_EQ(dialog->values().uploadLimit, "0");
    EXPECT_TRUE(m_integration.isAutostart());
    EXPECT_TRUE(m_integration.isTorrentAssociated());
    EXPECT_FALSE(m_integration.isMagnetAssociated());
    const std::string firefoxManifest =
        m_sandbox.path("home/.mozilla/native-messaging-hosts/io.github.vexel.vexel.json");
    EXPECT_THAT(test::readFile(firefoxManifest), HasSubstr(m_sandbox.path("opt/vexel-open")));

    // The magnet box alone: the .torrent association it shares the entry with
    // stays, and is shown ticked on the next opening.
    auto magnet = shown({"0", "0", "", ""});
    EXPECT_TRUE(control<QCheckBox>(*magnet, ConfigDialog::kAssociation)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*magnet, ConfigDialog::kMagnetAssociation)->isChecked());
    control<QCheckBox>(*magnet, ConfigDialog::kMagnetAssociation)->setChecked(true);
    click(*magnet, ConfigDialog::kConfirm);
    EXPECT_TRUE(m_integration.isMagnetAssociated());
    EXPECT_TRUE(m_integration.isTorrentAssociated());

    auto again = shown({"0", "0", "", ""});
    EXPECT_TRUE(control<QCheckBox>(*again, ConfigDialog::kMagnetAssociation)->isChecked());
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
    m_prompt.answerWith(MessageAnswer::Cancel);
    click(*dialog, ConfigDialog::kCancel);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_THAT(m_prompt.shown(), ElementsAre(dropQuestion(), dropQuestion(), dropQuestion()));
    EXPECT_EQ(m_prompt.styles().front(), MessageIcon::Warning | MessageButtons::OkCancel);

    m_prompt.answerWith(MessageAnswer::Ok);
    click(*dialog, ConfigDialog::kCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), ConfigDialog::kCancelled);

    auto closed = shown();
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(closed->result(), ConfigDialog::kClosed);

    auto escaped = shown();
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());
    EXPECT_EQ(escaped->result(), ConfigDialog::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_iniPath));
}

TEST_F(ConfigDialogTest, EnterRunsConfirm) {
    auto dialog = shown({"1M", "2M", "", ""});
    control<QLineEdit>(*dialog, ConfigDialog::kSecret)->setFocus();
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), ConfigDialog::kAccepted);
    EXPECT_EQ(dialog->values().downloadLimit, "1M");
    EXPECT_EQ(dialog->values().uploadLimit, "2M");
    EXPECT_EQ(SettingsFile(m_iniPath).readText("upnp", "?"), "1");
    EXPECT_EQ(SettingsFile(m_iniPath).readText("iswatchclipboard", "?"), "0");
}

TEST_F(ConfigDialogTest, GeneratorDrawsTwentyCharactersOfTheAlphabet) {
    auto dialog = shown();
    const std::string alphabet = ConfigDialog::kSecretAlphabet;
    EXPECT_EQ(alphabet.size(), 37u);
    std::set<std::string> secrets;
    for (int press = 0; press < 2; ++press) {
        click(*dialog, ConfigDialog::kGenerate);
        const std::string secret =
            control<QLineEdit>(*dialog, ConfigDialog::kSecret)->text().toStdString();
        EXPECT_EQ(secret.size(), ConfigDialog::kSecretLength);
        EXPECT_EQ(secret.find_first_not_of(alphabet), std::string::npos) << secret;
        secrets.insert(secret);
    }
    // Two presses within one second differ.
    EXPECT_EQ(secrets.size(), 2u);
}

TEST_F(ConfigDialogTest, IndicatorColourFollowsTheUpnpStatus) {
    const std::pair<int, QColor> cases[] = {
        {-5, QColor(0, 153, 204)},
        {0, QColor(255, 255, 102)},
        {2, QColor(0, 153, 102)},
        {7, QColor(0, 0, 0)},
    };
    for (const auto& [status, colour] : cases) {
        ConfigValues values;
        values.upnpStatus = status;
        auto dialog = shown(values);
        auto* indicator = control<RoundButton>(*dialog, ConfigDialog::kIndicator);
        const QImage image = indicator->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), colour) << status;
    }
}

class TrackerFetchTest : public ConfigDialogTest {
protected:
    void startFetch(ConfigDialog& dialog, const std::string& host) {
        dialog.setTrackerSource(TrackerListFetcher::listUrl(host), m_server.caFile());
        auto* button = control<QPushButton>(dialog, ConfigDialog::kGetTracker);
        button->click();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text().toStdString(), translate("waiting"));
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 30000));
        EXPECT_EQ(button->text().toStdString(), translate("get_tracker"));
    }

    test::TestHttpsServer m_server{m_sandbox.root()};
};

TEST_F(TrackerFetchTest, ListFillsTheTrackerBox) {
    ASSERT_TRUE(m_server.running());
    m_server.answer(200, "udp://a.example:80/announce,udp://b.example:80/announce\r\n");
    auto dialog = shown({"0", "0", "", "old"});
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
    auto dialog = shown({"0", "0", "", "old"});
    m_server.answer(404, "<html>Not Found</html>");
    startFetch(*dialog, m_server.host());
    m_server.answer(200, "");
    startFetch(*dialog, m_server.host());
    startFetch(*dialog, "127.0.0.1:" + std::to_string(test::freeTcpPort()));
    EXPECT_EQ(control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->toPlainText(), "old");
    const std::string failed = translate("get_trackerlist_failed") + " | " + translate("prompt");
    EXPECT_THAT(m_prompt.shown(), ElementsAre(failed, failed, failed));
    const std::string log = m_log.text();
    EXPECT_THAT(log, HasSubstr("Net error(OnBnClickedButton1): get trackerlist failed"));
    EXPECT_THAT(log, HasSubstr("Net error(OnBnClickedButton1): network error occur"));
    // Pressed again after a failure, the button works.
    m_server.answer(200, "udp://c.example:80/announce");
    startFetch(*dialog, m_server.host());
    EXPECT_EQ(control<QPlainTextEdit>(*dialog, ConfigDialog::kTrackers)->toPlainText(),
              "udp://c.example:80/announce");
    EXPECT_EQ(m_prompt.shown().back(),
              translate("get_trackerlist_success") + " | " + translate("prompt"));
}

}  // namespace
}  // namespace vexel
