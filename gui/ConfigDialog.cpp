// SPDX-License-Identifier: MIT
#include "gui/ConfigDialog.h"
#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/engine/SecretGenerator.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "core/upnp/UpnpIndicator.h"
#include "gui/CategoryEditor.h"
#include "gui/DialogFlags.h"
#include "gui/EngineListBox.h"
#include "gui/HistoryRetentionRow.h"
#include "gui/OpenProjectPage.h"
#include "gui/PeerNetworkRows.h"
#include "gui/RoundButton.h"
#include "gui/SchedulePage.h"
#include "gui/SpeedLimitBox.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

// Shows the preferences on pages of controls and hands the edits to Preferences as one list on
// confirming. The controls are built in the constructor, filled once by valuesToControls at the
// first show and read by controlsToEdits in confirm; until then they hold the edits, so cancelling
// writes nothing to Preferences. Enter and the Confirm button lead to confirm, while Escape,
// Cancel and the close box ask before they drop the changes. A tracker list is fetched on another
// thread and its result is queued back to the user-interface thread.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The language box's items: the stored value and the text key.
constexpr std::pair<const char*, const char*> kLanguageChoices[] = {
    {"", "config_language_desktop"},
    {"en", "config_language_english"},
    {"zh", "config_language_chinese"},
};

// Returns the widget in its own type, so a control can be made, named and stored in its member in
// one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Sets the member through the reference and returns the same box, so a caller can place it in a
// layout at once or later through the member.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* key, QCheckBox*& kept) {
    kept = named(new QCheckBox(translated(key), parent), name);
    return kept;
}

QLabel* label(QWidget* parent, const char* key) {
    return new QLabel(translated(key), parent);
}

QLabel* wrapped(QLabel* label) {
    label->setWordWrap(true);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const char* key) {
    auto* created = named(new QPushButton(translated(key), parent), name);
    // Enter belongs to the dialog: it runs Confirm whatever has focus.
    created->setAutoDefault(false);
    return created;
}

// One control under the other.
QVBoxLayout* column(std::initializer_list<QWidget*> widgets) {
    // The layout has no parent yet. It has to be added to another one, as addPage does, which then
    // owns it.
    auto* layout = new QVBoxLayout;
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return layout;
}

// A field that takes the room there is, and its buttons after it.
QHBoxLayout* fieldRow(QWidget* field, std::initializer_list<QWidget*> buttons) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(field, 1);
    for (QWidget* each : buttons) {
        layout->addWidget(each);
    }
    return layout;
}

// Controls side by side, from the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch();
    return layout;
}

}  // namespace

ConfigDialog::ConfigDialog(Preferences& preferences, TrackerListDownload& trackerDownload,
                           UserPrompt& prompt, QWidget* parent)
    : QDialog(parent, kDialogFlags),
      m_preferences(preferences),
      m_trackerDownload(trackerDownload),
      m_prompt(prompt) {
    // No values are read here. That waits for the first show, so the folders, the log folder and
    // the engines page can be set in between.
    buildControls();
}

ConfigDialog::~ConfigDialog() {
    // The download's callback holds a pointer to this dialog, so none may run after stop returns.
    // A result already queued but not delivered is dropped by Qt together with the dialog it was
    // meant for.
    m_trackerDownload.stop();
}

void ConfigDialog::buildControls() {
    setObjectName(QStringLiteral("configDialog"));
    setWindowTitle(translated("config_caption"));
    // Every control is made in tab order, page by page: the list of pages
    // first, so a keyboard user picks the page and Tab then walks its
    // controls; the layouts only place them.
    m_pages = named(new QListWidget(this), kPages);
    m_pages->setAccessibleName(translated("config_caption"));
    m_pages->setSpacing(2);
    m_stack = new QStackedWidget(this);
    addPage("config_page_general", makeGeneralPage());
    addPage("config_page_downloads", makeDownloadsPage());
    m_categoryEditor = new CategoryEditor(this);
    addPage("config_page_categories", column({m_categoryEditor}));
    addPage("config_page_speed", makeSpeedPage());
    m_schedule = new SchedulePage(this);
    addPage("config_page_schedule", column({m_schedule}));
    addPage("config_page_bittorrent", makeBitTorrentPage());
    addPage("config_page_browser",
            column({checkBox(this, kBrowserIntegration, "config_browser_integration",
                             m_browserIntegration),
                    wrapped(label(this, "config_browser_note"))}));
    addPage("config_page_advanced", makeAdvancedPage());
    // The stack shows its first page by itself, so the two agree before they are connected below.
    m_pages->setCurrentRow(0);
    // The row number is used as the page number. This holds because addPage adds to the list and
    // the stack together.
    connect(m_pages, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_pages->setFixedWidth(m_pages->sizeHintForColumn(0) + 2 * m_pages->frameWidth() +
                           4 * fontMetrics().averageCharWidth());

    QLabel* note = wrapped(label(this, "config_note"));
    QPushButton* tutorials = button(this, kTutorials, "config_tutorials");
    QPushButton* confirmButton = button(this, kConfirm, "config_confirm");
    QPushButton* cancelButton = button(this, kCancel, "config_cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* each : {tutorials, confirmButton, cancelButton}) {
        buttons->addWidget(each);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(m_pages);
    body->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for: the user cannot resize it, and it follows
    // when a page is added or the log folder button appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(tutorials, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Tutorial); });
    connect(confirmButton, &QPushButton::clicked, this, &ConfigDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigDialog::cancel);
}

QLayout* ConfigDialog::makeGeneralPage() {
    checkBox(this, kAutostart, "config_autostart", m_autostart);
    QLabel* languageLabel = label(this, "config_language");
    m_language = named(new QComboBox(this), kLanguageBox);
    for (const auto& [code, key] : kLanguageChoices) {
        // The code is kept as the item's data, and saving reads that, so the translated text can
        // change freely.
        m_language->addItem(translated(key), QString::fromLatin1(code));
    }
    languageLabel->setBuddy(m_language);
    QLabel* languageNote = label(this, "config_next_start");
    auto* page = column({m_autostart});
    page->addLayout(row({languageLabel, m_language, languageNote}));
    // The members are still null at this point, so the table holds their addresses and checkBox
    // fills them through these. The order of the entries is both the tab order and the order on
    // the page.
    for (const auto& [box, name, key] :
         {std::tuple{&m_popWindow, kPopWindow, "config_pop_window"},
          {&m_watchClipboard, kWatchClipboard, "config_watch_clipboard"},
          {&m_preventSleep, kPreventSleep, "config_prevent_sleep"},
          {&m_autoShutdown, kAutoShutdown, "config_auto_shutdown"},
          {&m_downloadNotices, kDownloadNotices, "config_download_notices"}}) {
        page->addWidget(checkBox(this, name, key, *box));
    }
    return page;
}

QLayout* ConfigDialog::makeDownloadsPage() {
    QLabel* folderLabel = label(this, "add_folder");
    m_downloadFolder = named(new QLineEdit(this), kDownloadFolder);
    m_downloadFolder->setPlaceholderText(translated("config_folder_desktop"));
    folderLabel->setBuddy(m_downloadFolder);
    QPushButton* chooseFolder = button(this, kChooseFolder, "add_choose_folder");
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, translated("add_folder"),
                                                                 m_downloadFolder->text());
        // An empty string means the choice was cancelled. It must not clear the field, because an
        // empty folder is a setting of its own here, the one the placeholder describes.
        if (!chosen.isEmpty()) {
            m_downloadFolder->setText(chosen);
        }
    });
    QLabel* folderNote = label(this, "config_next_start");
    checkBox(this, kChooseFiles, "config_choose_files", m_chooseFiles);
    QLabel* connectionsLabel = label(this, "add_connections");
    m_connections = named(new QSpinBox(this), kConnections);
    // The engine takes no more than 16.
    m_connections->setRange(1, 16);
    connectionsLabel->setBuddy(m_connections);
    m_historyRetention = new HistoryRetentionRow(this);
    auto* page = new QVBoxLayout;
    page->addLayout(row({folderLabel, folderNote}));
    page->addLayout(fieldRow(m_downloadFolder, {chooseFolder}));
    page->addWidget(m_chooseFiles);
    page->addLayout(row({connectionsLabel, m_connections}));
    page->addWidget(m_historyRetention);
    return page;
}

QLayout* ConfigDialog::makeSpeedPage() {
    auto* page = new QGridLayout;
    int line = 0;
    for (const auto& [box, name, key] :
         {std::tuple{&m_downloadBox, kDownloadBox, "config_download_limit"},
          {&m_uploadBox, kUploadBox, "config_upload_limit"}}) {
        QLabel* title = label(this, key);
        *box = speedLimitBox(this, name);
        title->setBuddy(*box);
        page->addWidget(title, line, 0);
        page->addWidget(*box, line, 1);
        ++line;
    }
    // The empty third column takes the spare width, so the titles and their boxes stay together at
    // the left.
    page->setColumnStretch(2, 1);
    return page;
}

QLayout* ConfigDialog::makeBitTorrentPage() {
    checkBox(this, kAssociation, "config_torrent_association", m_association);
    checkBox(this, kMagnetAssociation, "config_magnet_association", m_magnetAssociation);
    checkBox(this, kUpnp, "config_upnp", m_upnp);
    m_indicator = named(new RoundButton(this), kIndicator);
    // Used as a lamp, not as a button: disabled, it takes neither clicks nor focus. Its colour is
    // set in start().
    m_indicator->setEnabled(false);
    m_indicator->setPressedBrush(QBrush(Qt::black));
    m_peerNetwork = new PeerNetworkRows(this);
    m_getTracker = button(this, kGetTracker, "config_get_tracker");
    m_trackers = named(new QPlainTextEdit(this), kTrackers);
    m_trackers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_trackers->setAccessibleName(translated("config_get_tracker"));
    // One address a line and no tabs: Tab leaves the box.
    m_trackers->setTabChangesFocus(true);
    // Room for a tracker address and a handful of lines of the list.
    const QFontMetrics metrics = m_trackers->fontMetrics();
    m_trackers->setMinimumSize(56 * metrics.averageCharWidth(), 8 * metrics.lineSpacing());
    connect(m_getTracker, &QPushButton::clicked, this, &ConfigDialog::fetchTrackerList);

    auto* page = column({m_association, m_magnetAssociation});
    // The port mapping is made as the program starts.
    page->addLayout(row({m_upnp, m_indicator, label(this, "config_next_start")}));
    page->addWidget(m_peerNetwork);
    auto* trackerRow = new QHBoxLayout;
    trackerRow->addWidget(m_getTracker, 0, Qt::AlignTop);
    trackerRow->addWidget(m_trackers, 1);
    page->addLayout(trackerRow, 1);
    return page;
}

QLayout* ConfigDialog::makeAdvancedPage() {
    QLabel* secretLabel = label(this, "config_secret");
    m_secret = named(new QLineEdit(this), kSecret);
    secretLabel->setBuddy(m_secret);
    // A secret is not for whoever looks over the shoulder: shown on request.
    m_secret->setEchoMode(QLineEdit::Password);
    QPushButton* showSecret = button(this, kShowSecret, "config_show_secret");
    // Being checkable makes it a switch: pressed in, the secret is readable, pressed again it is
    // masked.
    showSecret->setCheckable(true);
    connect(showSecret, &QPushButton::toggled, m_secret, [this](bool shown) {
        m_secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    QPushButton* generate = button(this, kGenerate, "config_generate");
    connect(generate, &QPushButton::clicked, this, &ConfigDialog::generateSecret);
    checkBox(this, kDeveloperMode, "intro_developer_mode", m_developerMode);
    QLabel* developerNote = label(this, "config_next_start");
    m_logFolder = button(this, kLogFolder, "config_log_folder");
    // Stays hidden until setLogFolder brings a folder to open.
    m_logFolder->hide();
    // The path is read at the click, so the folder set last is the one opened.
    connect(m_logFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_logFolderPath)); });

    // The engine takes a new secret when it starts again.
    auto* page = new QVBoxLayout;
    page->addLayout(row({secretLabel, label(this, "config_next_start")}));
    page->addLayout(fieldRow(m_secret, {showSecret, generate}));
    page->addLayout(row({m_developerMode, developerNote}));
    page->addLayout(row({m_logFolder}));
    return page;
}

void ConfigDialog::showEngines(EngineProfileStore& store) {
    // The page is added once. A later call changes nothing, even with another store. Without any
    // call m_engines stays null, which confirm checks for.
    if (m_engines != nullptr) {
        return;
    }
    m_engines = new EngineListBox(store, this);
    // With engines of other machines kept, these still act on this one.
    const QString thisComputerOnly = QString::fromStdString(translate("engine_local_only"));
    for (QCheckBox* local : {m_autoShutdown, m_preventSleep, m_chooseFiles}) {
        local->setToolTip(thisComputerOnly);
    }
    auto* engines = new QVBoxLayout;
    engines->addWidget(m_engines);
    // Added after the pages from buildControls, so their numbers stay the same whether or not this
    // one is there.
    addPage("config_page_engines", engines);
}

void ConfigDialog::addPage(const char* titleKey, QLayout* content) {
    auto* page = new QWidget(m_stack);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The controls were made as children of the dialog. Adding their layout to one that already
    // belongs to the page moves them onto that page, so the stack shows and hides them with it.
    column->addLayout(content);
    // Takes the height left over, so short pages keep their controls at the top.
    column->addStretch();
    // The stack and the list have to grow together, one page and one title in the same order,
    // because a row of the list selects the page with that number.
    m_stack->addWidget(page);
    m_pages->addItem(translated(titleKey));
}

void ConfigDialog::setFolderPlaces(const std::string& downloadDir, const std::string& home) {
    m_categoryEditor->setFolderPlaces(downloadDir, home);
}

void ConfigDialog::setLogFolder(const std::string& folder) {
    m_logFolderPath = QString::fromStdString(folder);
    // An empty folder hides the button again, as there would be nothing to open.
    m_logFolder->setVisible(!folder.empty());
}

int ConfigDialog::pageCount() const {
    return m_stack->count();
}

void ConfigDialog::showPage(int index) {
    // Selects the row instead of turning the stack, so that the list's highlight and the page move
    // together through currentRowChanged.
    m_pages->setCurrentRow(index);
}

void ConfigDialog::showEvent(QShowEvent* event) {
    // A dialog can get more than one show event. Filling the controls again would overwrite edits
    // not yet confirmed, so start() runs at the first one only. It comes before the base handler,
    // which places a dialog that was not moved yet.
    if (!m_initialised) {
        m_initialised = true;
        start();
    }
    QDialog::showEvent(event);
}

void ConfigDialog::start() {
    // There may be no screen to ask; the dialog is then not moved here.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize desktop = screen->geometry().size();
        // Centres the dialog: 800 by 600 on a screen of 1920 by 1080 goes to 960 - 400 = 560
        // across and 540 - 300 = 240 down.
        move(desktop.width() / 2 - width() / 2, desktop.height() / 2 - height() / 2);
    }
    // The status is read once at this point; a later change does not recolour the lamp from here.
    m_indicator->setFillBrush(
        QBrush(RoundButton::colourFromReference(upnpIndicatorColour(m_upnpStatus))));
    valuesToControls();
}

void ConfigDialog::valuesToControls() {
    const Preferences& values = m_preferences;
    selectLimit(m_downloadBox, values.text(Preference::DownloadLimit));
    selectLimit(m_uploadBox, values.text(Preference::UploadLimit));
    m_secret->setText(QString::fromStdString(values.text(Preference::RpcSecret)));
    m_trackers->setPlainText(QString::fromStdString(values.text(Preference::Trackers)));
    m_downloadFolder->setText(QString::fromStdString(values.text(Preference::DownloadFolder)));
    bool known = false;
    const int connections =
        QString::fromStdString(values.text(Preference::Connections)).toInt(&known);
    // Text that is no number, such as the empty one while the engine has not told its value, shows
    // the maximum of 16. A number outside the range is pulled into it by the spin box: 20 shows as
    // 16 and 0 as 1. For the empty text controlsToEdits sends nothing, so the 16 is only shown.
    m_connections->setValue(known ? connections : m_connections->maximum());
    // This table only fills the boxes. Each preference in it is listed again in controlsToEdits,
    // and a new box needs an entry in both, or its change is lost on confirming.
    const std::pair<QCheckBox*, Preference> boxes[] = {
        {m_autostart, Preference::Autostart},
        {m_autoShutdown, Preference::AutoShutdown},
        {m_popWindow, Preference::StartFrontEnd},
        {m_association, Preference::TorrentAssociation},
        {m_magnetAssociation, Preference::MagnetAssociation},
        {m_upnp, Preference::Upnp},
        {m_preventSleep, Preference::PreventSleep},
        {m_browserIntegration, Preference::BrowserIntegration},
        {m_watchClipboard, Preference::WatchClipboard},
        {m_chooseFiles, Preference::ChooseFiles},
        {m_developerMode, Preference::DeveloperMode},
        {m_downloadNotices, Preference::DownloadNotices},
    };
    for (const auto& [box, key] : boxes) {
        box->setChecked(values.flag(key));
    }
    // findData answers -1 for a code the box does not offer, and setting that would leave it
    // without a selection. With max, "zh" gives index 2, while "fr" gives -1 and so 0, the first
    // item. Confirming then stores that item's value.
    m_language->setCurrentIndex(std::max(
        0, m_language->findData(QString::fromStdString(values.text(Preference::Language)))));
    m_historyRetention->setRetention({values.number(Preference::HistoryKeepDays),
                                      values.number(Preference::HistoryKeepEntries)});
    m_peerNetwork->setValues(values.flag(Preference::Dht), values.number(Preference::ListenPort),
                             values.number(Preference::DhtListenPort));
    // The editor hands this same text back while its list is unchanged, so an untouched page
    // confirms what was stored.
    m_categoryEditor->setValues(values.text(Preference::Categories),
                                values.flag(Preference::SortByCategory));
    m_schedule->setTexts(
        {values.text(Preference::QueueSchedule), values.text(Preference::SpeedPlan),
         values.text(Preference::LimitedDownload), values.text(Preference::LimitedUpload)});
}

// In the order the values are applied: the desktop's switches and the
// Settings file first, then the engine's options and this run's switches.
PreferenceEdits ConfigDialog::controlsToEdits() const {
    // These go in whether or not the user changed them; nothing here compares them with the old
    // values. The ones that may have no value to give are added one by one below.
    PreferenceEdits edits{
        {Preference::Autostart, m_autostart->isChecked()},
        {Preference::StartFrontEnd, m_popWindow->isChecked()},
        {Preference::TorrentAssociation, m_association->isChecked()},
        {Preference::MagnetAssociation, m_magnetAssociation->isChecked()},
        {Preference::Upnp, m_upnp->isChecked()},
        {Preference::ChooseFiles, m_chooseFiles->isChecked()},
        {Preference::BrowserIntegration, m_browserIntegration->isChecked()},
        {Preference::WatchClipboard, m_watchClipboard->isChecked()},
        {Preference::Language, m_language->currentData().toString().toStdString()},
        {Preference::DownloadFolder, m_downloadFolder->text().trimmed().toStdString()},
        {Preference::DeveloperMode, m_developerMode->isChecked()},
        {Preference::DownloadNotices, m_downloadNotices->isChecked()},
        {Preference::HistoryKeepDays, m_historyRetention->retention().days},
        {Preference::HistoryKeepEntries, m_historyRetention->retention().entries},
        {Preference::ListenPort, m_peerNetwork->listenPort()},
        {Preference::DhtListenPort, m_peerNetwork->dhtListenPort()},
        {Preference::Categories, m_categoryEditor->text()},
        {Preference::SortByCategory, m_categoryEditor->sortByCategory()},
        {Preference::QueueSchedule, m_schedule->scheduleText(std::time(nullptr))},
        {Preference::SpeedPlan, m_schedule->planText()},
    };
    // A box without a selected item keeps the limited pair's limit.
    if (const auto limit = m_schedule->limitedDownload()) {
        // The optional is empty when nothing is selected. Leaving the entry out keeps the stored
        // value, where an empty text would be an edit.
        edits.emplace_back(Preference::LimitedDownload, *limit);
    }
    if (const auto limit = m_schedule->limitedUpload()) {
        edits.emplace_back(Preference::LimitedUpload, *limit);
    }
    // Without a selected item the engine keeps its limit.
    if (const auto limit = limitOf(m_downloadBox)) {
        edits.emplace_back(Preference::DownloadLimit, *limit);
    }
    if (const auto limit = limitOf(m_uploadBox)) {
        edits.emplace_back(Preference::UploadLimit, *limit);
    }
    // Goes in as it stands in the box, line breaks included.
    edits.emplace_back(Preference::Trackers, m_trackers->toPlainText().toStdString());
    // Sent only when the engine told its own: a box it never filled keeps
    // the engine's value.
    if (!m_preferences.text(Preference::Connections).empty()) {
        // The check reads the stored text, not the box, since the box shows a number even when the
        // engine told none.
        edits.emplace_back(Preference::Connections, std::to_string(m_connections->value()));
    }
    edits.emplace_back(Preference::AutoShutdown, m_autoShutdown->isChecked());
    // Not trimmed, unlike the folder: a blank at either end becomes part of the secret.
    edits.emplace_back(Preference::RpcSecret, m_secret->text().toStdString());
    edits.emplace_back(Preference::Dht, m_peerNetwork->dht());
    edits.emplace_back(Preference::PreventSleep, m_preventSleep->isChecked());
    return edits;
}

void ConfigDialog::confirm() {
    // The preferences are changed before the engines are saved. If saving those fails, the user is
    // warned, but the other changes stay and the dialog still ends as accepted.
    m_preferences.change(controlsToEdits());
    if (m_engines != nullptr && !m_engines->apply()) {
        m_prompt.showMessage(translate("engines_not_saved"), translate("prompt"),
                             MessageIcon::Warning);
    }
    // Calls done() directly, because accept() is overridden here to call confirm() and would come
    // straight back.
    done(kAccepted);
}

bool ConfigDialog::dropChangesConfirmed() {
    // The icon and the buttons are combined into one value. Only Ok drops the changes; any other
    // answer leaves the dialog open with its edits.
    return m_prompt.messageBox(translate("all_changes_will_be_dropped"), translate("prompt"),
                               MessageIcon::Warning | MessageButtons::OkCancel) ==
           MessageAnswer::Ok;
}

void ConfigDialog::cancel() {
    if (dropChangesConfirmed()) {
        // As in confirm, done() and not reject(), which leads back here and would ask again.
        done(kCancelled);
    }
}

// Whatever calls accept() goes the way of the Confirm button, so the dialog cannot end as accepted
// with its edits unsaved.
void ConfigDialog::accept() {
    confirm();
}

void ConfigDialog::reject() {
    cancel();
}

void ConfigDialog::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number pad arrives with KeypadModifier set, so testing for no modifier
    // alone would miss it. Enter with Ctrl, Shift or Alt goes on to the base class. In the tracker
    // box Enter starts a new line and does not get here.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        confirm();
        // The base class is passed over, as it would look for a default button to press for the
        // same key.
        return;
    }
    // Escape reaches reject(), which asks first.
    QDialog::keyPressEvent(event);
}

void ConfigDialog::closeEvent(QCloseEvent* event) {
    if (!dropChangesConfirmed()) {
        // An ignored close event keeps the dialog open, with the edits still in the controls.
        event->ignore();
        return;
    }
    // QDialog's own handler is not called: it would run reject() and so ask a second time. The
    // result kClosed lets the caller tell the close box from the Cancel button.
    event->accept();
    done(kClosed);
}

void ConfigDialog::generateSecret() {
    // Only fills the field. The new secret is stored on confirming like one typed by hand, and it
    // stays masked unless it is being shown.
    m_secret->setText(
        QString::fromStdString(SecretGenerator::generate(kSecretAlphabet, kSecretLength)));
}

void ConfigDialog::fetchTrackerList() {
    m_getTracker->setText(translated("waiting"));
    // Keeps a second fetch from being started while one runs. trackerFetchFinished has to enable
    // the button again however the fetch ended.
    m_getTracker->setEnabled(false);
    // The host comes from the stored preferences; no control of this dialog edits it.
    const std::string url =
        TrackerListFetcher::listUrl(m_preferences.text(Preference::TrackerHost));
    // The inner call captures the result by value: it runs after this callback has returned, when
    // the reference may no longer be good.
    m_trackerDownload.start(url, [this](const TrackerFetchResult& result) {
        // Thread: the download's thread. The result is taken on the
        // user-interface thread; the dialog stops the download before it goes.
        QMetaObject::invokeMethod(
            this, [this, result] { trackerFetchFinished(result); }, Qt::QueuedConnection);
    });
}

void ConfigDialog::trackerFetchFinished(const TrackerFetchResult& result) {
    if (result.outcome == TrackerFetchResult::Outcome::Success) {
        m_prompt.messageBox(translate("get_trackerlist_success"), translate("prompt"),
                            MessageIcon::Information);
        // Only the tracker box is refilled: other edits not yet confirmed stay.
        m_trackers->setPlainText(QString::fromStdString(result.text));
    } else {
        m_prompt.messageBox(translate("get_trackerlist_failed"), translate("prompt"),
                            MessageIcon::Warning);
        // The user sees the same message for both failures; only the log tells a network error
        // from any other outcome.
        logLine(result.outcome == TrackerFetchResult::Outcome::NetworkError
                    ? "Net error(OnBnClickedButton1): network error occur"
                    : "Net error(OnBnClickedButton1): get trackerlist failed");
    }
    // Reached on success and on failure, so the button is ready for another try either way.
    m_getTracker->setText(translated("get_tracker"));
    m_getTracker->setEnabled(true);
}

}  // namespace vexel
