// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QDialog>

#include "core/settings/Preference.h"
#include "core/settings/TrackerListFetcher.h"

class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace vexel {

class CategoryEditor;
class HistoryRetentionRow;
class PeerNetworkRows;
class SchedulePage;

class EngineListBox;
class EngineProfileStore;
class Preferences;
class RoundButton;
class TrackerListDownload;
class UserPrompt;

// The settings dialog: shows the preferences as the model holds them when it
// opens and, at Confirm, hands every value it shows back to the model, which
// writes them where they are held and tells the services what changed; the
// dialog itself switches nothing. A limit box without a selected item leaves
// its limit out. Enter runs Confirm and Escape runs Cancel's question, so the
// dialog never ends half applied. User-interface thread only.
class ConfigDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAccepted = 1;
    static constexpr int kCancelled = 0;
    // The close box's result.
    static constexpr int kClosed = 2;
    static constexpr std::size_t kSecretLength = 20;
    // The digit 0 is in it twice.
    static constexpr const char* kSecretAlphabet = "01234567890qwertyuiopasdfghjklzxcvbnm";

    // Object names of the controls.
    static constexpr const char* kPages = "configPages";
    static constexpr const char* kAutostart = "autostartBox";
    static constexpr const char* kDownloadBox = "downloadLimitBox";
    static constexpr const char* kUploadBox = "uploadLimitBox";
    static constexpr const char* kLanguageBox = "languageBox";
    static constexpr const char* kSecret = "secretEdit";
    static constexpr const char* kShowSecret = "showSecretButton";
    static constexpr const char* kGenerate = "generateButton";
    static constexpr const char* kGetTracker = "getTrackerButton";
    static constexpr const char* kTrackers = "trackersEdit";
    static constexpr const char* kAutoShutdown = "autoShutdownBox";
    static constexpr const char* kPopWindow = "popWindowBox";
    static constexpr const char* kAssociation = "torrentAssociationBox";
    static constexpr const char* kMagnetAssociation = "magnetAssociationBox";
    static constexpr const char* kUpnp = "upnpBox";
    static constexpr const char* kPreventSleep = "preventSleepBox";
    static constexpr const char* kBrowserIntegration = "browserIntegrationBox";
    static constexpr const char* kWatchClipboard = "watchClipboardBox";
    static constexpr const char* kDownloadFolder = "downloadFolderEdit";
    static constexpr const char* kChooseFolder = "chooseFolderButton";
    static constexpr const char* kChooseFiles = "chooseFilesBox";
    static constexpr const char* kConnections = "connectionsBox";
    static constexpr const char* kDeveloperMode = "developerModeBox";
    static constexpr const char* kDownloadNotices = "downloadNoticesBox";
    static constexpr const char* kLogFolder = "logFolderButton";
    static constexpr const char* kTutorials = "tutorialsButton";
    static constexpr const char* kConfirm = "confirmButton";
    static constexpr const char* kCancel = "cancelButton";
    static constexpr const char* kIndicator = "upnpIndicator";

    // "Get Tracker" runs on `trackerDownload`, from the model's tracker host;
    // both outlive the dialog.
    ConfigDialog(Preferences& preferences, TrackerListDownload& trackerDownload, UserPrompt& prompt,
                 QWidget* parent = nullptr);
    // Ends a running tracker-list download: its result cannot reach a dialog
    // that is gone.
    ~ConfigDialog() override;

    // The UPnP indicator's state (UpnpMapper's status).
    void setUpnpStatus(int status) { m_upnpStatus = status; }
    // The folder "Open log folder" opens; the button shows only with one.
    void setLogFolder(const std::string& folder);
    // The download folder this run uses and the home folder: the categories
    // page shows by them where a category without a folder of its own goes.
    void setFolderPlaces(const std::string& downloadDir, const std::string& home);
    // Adds the "Engines" page over `store`; its changes are saved at Confirm.
    // Call before show(); `store` outlives the dialog.
    void showEngines(EngineProfileStore& store);

    // The pages, listed on the left: General, Downloads, Categories, Speed,
    // Schedule, BitTorrent, Browser, Advanced, and Engines once shown.
    int pageCount() const;
    void showPage(int index);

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
    void addPage(const char* titleKey, QLayout* content);
    // Each page's controls, made in tab order, and their layout.
    QLayout* makeGeneralPage();
    QLayout* makeDownloadsPage();
    QLayout* makeSpeedPage();
    QLayout* makeBitTorrentPage();
    QLayout* makeAdvancedPage();

    void buildControls();
    void start();
    void valuesToControls();
    PreferenceEdits controlsToEdits() const;
    bool dropChangesConfirmed();
    void trackerFetchFinished(const TrackerFetchResult& result);

    Preferences& m_preferences;
    TrackerListDownload& m_trackerDownload;
    UserPrompt& m_prompt;
    int m_upnpStatus = 0;
    bool m_initialised = false;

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
    QLineEdit* m_downloadFolder = nullptr;
    QSpinBox* m_connections = nullptr;
    HistoryRetentionRow* m_historyRetention = nullptr;
    PeerNetworkRows* m_peerNetwork = nullptr;
    CategoryEditor* m_categoryEditor = nullptr;
    SchedulePage* m_schedule = nullptr;
    QCheckBox* m_developerMode = nullptr;
    QCheckBox* m_downloadNotices = nullptr;
    QPushButton* m_logFolder = nullptr;
    QString m_logFolderPath;
    QComboBox* m_language = nullptr;
    QListWidget* m_pages = nullptr;
    QStackedWidget* m_stack = nullptr;
    RoundButton* m_indicator = nullptr;
    EngineListBox* m_engines = nullptr;
};

}  // namespace vexel
