// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <QDialog>

#include "base/Translator.h"
#include "core/settings/ConfigValues.h"
#include "core/settings/TrackerListFetcher.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vexel {

class EngineListBox;
class EngineProfileStore;
class RoundButton;
class DesktopIntegration;
class UserPrompt;

// The settings dialog. The opener sets values() before exec() and reads them
// back when exec() returns kAccepted; the dialog itself switches autostart and
// the .torrent and magnet associations and the browser integration and writes
// "isstartariang", "upnp", "iswatchclipboard" and "choosefiles" at Confirm.
// Enter runs Confirm and Escape runs Cancel's question, so the dialog never
// ends half applied. User-interface thread only.
class ConfigDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 147;
    static constexpr int kAccepted = 1;
    static constexpr int kCancelled = 0;
    // The close box's result.
    static constexpr int kClosed = 2;
    static constexpr std::size_t kSecretLength = 20;
    // The digit 0 is in it twice.
    static constexpr const char* kSecretAlphabet = "01234567890qwertyuiopasdfghjklzxcvbnm";
    // The settings-file key of the "choose files" box.
    static constexpr const char* kChooseFilesKey = "choosefiles";

    enum Control {
        kAutostart = 1019,
        kDownloadBox = 1020,
        kUploadBox = 1021,
        kSecret = 1001,
        kGenerate = 1025,
        kGetTracker = 1000,
        kTrackers = 1026,
        kAutoShutdown = 1027,
        kPopWindow = 1028,
        kAssociation = 1032,
        kMagnetAssociation = 1035,
        kUpnp = 1033,
        kPreventSleep = 1034,
        kBrowserIntegration = 1036,
        kWatchClipboard = 1037,
        kChooseFiles = 1038,
        kTutorials = 1013,
        kConfirm = 1023,
        kCancel = 1024,
        kIndicator = 1017,
    };

    // `iniPath` is the settings file.
    ConfigDialog(Language language, std::string iniPath, DesktopIntegration& integration,
                 UserPrompt& prompt, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    ConfigValues& values() { return m_values; }
    // Where "Get Tracker" fetches from; `caFile` replaces the system's
    // certificate authorities when not empty.
    void setTrackerSource(std::string url, std::string caFile = {});
    // Adds the "Engines" group over `store`; its changes are saved at Confirm.
    // Call before show(); `store` outlives the dialog.
    void showEngines(EngineProfileStore& store);

    // The buttons' handlers.
    void fetchTrackerList();
    void generateSecret();
    void confirm();
    void cancel();

    // Enter: Confirm. Escape: Cancel's question.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(Language language);
    void start();
    void valuesToControls();
    void controlsToValues();
    bool dropChangesConfirmed();
    void trackerFetchFinished(const TrackerFetchResult& result);
    void joinFetch();

    std::string m_iniPath;
    DesktopIntegration& m_integration;
    UserPrompt& m_prompt;
    ConfigValues m_values;
    bool m_initialised = false;
    std::string m_trackerUrl;
    std::string m_caFile;
    std::thread m_fetchThread;
    std::atomic<bool> m_cancelFetch{false};

    QCheckBox* m_autostart = nullptr;
    QComboBox* m_downloadBox = nullptr;
    QComboBox* m_uploadBox = nullptr;
    QLineEdit* m_secret = nullptr;
    QPushButton* m_getTracker = nullptr;
    QPlainTextEdit* m_trackers = nullptr;
    QCheckBox* m_autoShutdown = nullptr;
    QCheckBox* m_popWindow = nullptr;
    QCheckBox* m_association = nullptr;
    QCheckBox* m_magnetAssociation = nullptr;
    QCheckBox* m_upnp = nullptr;
    QCheckBox* m_preventSleep = nullptr;
    QCheckBox* m_browserIntegration = nullptr;
    QCheckBox* m_watchClipboard = nullptr;
    QCheckBox* m_chooseFiles = nullptr;
    RoundButton* m_indicator = nullptr;
    EngineListBox* m_engines = nullptr;
};

}  // namespace vexel
