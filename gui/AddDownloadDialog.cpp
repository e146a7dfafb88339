// SPDX-License-Identifier: MIT
#include "gui/AddDownloadDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/downloads/ChosenFolders.h"
#include "gui/CategoryNames.h"
#include "gui/DialogFlags.h"
#include "gui/DroppedLinks.h"
#include "gui/StartTimeEdit.h"

namespace vexel {

namespace {

// Invalid lines listed under the box; the count tells the rest.
constexpr int kListedInvalidLines = 5;
// Characters of an invalid line shown.
constexpr int kShownLineLength = 60;

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The text without spaces at either end, so a field holding only blanks counts as empty.
std::string fieldText(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

// Walks the batch in order and lists its invalid lines. The loop lets a sixth one be found only to
// put the ellipsis in its place: with seven invalid lines, five are shown and then "…"; with
// exactly five, no ellipsis follows.
QString invalidLinesText(const LinkBatch& batch) {
    QStringList listed;
    const std::vector<LinkLine>& lines = batch.lines();
    for (std::size_t i = 0; i < lines.size() && listed.size() <= kListedInvalidLines; ++i) {
        if (lines[i].verdict != LineVerdict::Invalid) {
            continue;
        }
        if (listed.size() == kListedInvalidLines) {
            listed.push_back(QStringLiteral("…"));
            break;
        }
        QString line = QString::fromStdString(lines[i].text);
        // A line of 60 characters is shown whole; one of 61 is cut to its first 60 and gets an
        // ellipsis.
        if (line.size() > kShownLineLength) {
            line = line.left(kShownLineLength) + QStringLiteral("…");
        }
        // The number counts from 1 over all of the batch's lines, not just the invalid ones: an
        // invalid line at index 2 is named as 3.
        listed.push_back(translated("add_invalid_line").replace("{n}", QString::number(i + 1)) +
                         QLatin1Char(' ') + line);
    }
    return listed.join(QLatin1Char('\n'));
}

}  // namespace

// Builds the widgets first and fills them after, because refresh() reads nearly all of them: the
// links box, the labels, the Confirm button and the option fields must exist before the first text
// change. An empty `iniPath` means that no folder is read from settings or saved to them.
AddDownloadDialog::AddDownloadDialog(std::string iniPath, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_iniPath(std::move(iniPath)) {
    setObjectName(QStringLiteral("addDownloadDialog"));
    setWindowTitle(translated("add_caption"));
    setAcceptDrops(true);

    m_confirm = new QPushButton(translated("add_confirm"), this);
    m_confirm->setObjectName(kConfirmButton);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &AddDownloadDialog::confirm);
    auto* cancel = new QPushButton(translated("add_cancel"), this);
    cancel->setObjectName(kCancelButton);
    // Without this, Cancel would become the default button while it has the focus, in place of
    // Confirm.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* files = new QPushButton(translated("add_open_files"), this);
    connect(files, &QPushButton::clicked, this, &AddDownloadDialog::chooseFiles);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(kLinksEdit);
    m_edit->setPlaceholderText(translated("add_links_placeholder"));
    m_edit->setAccessibleName(translated("add_links_placeholder"));
    // A link holds no tab: Tab leaves the box, so the keyboard reaches the rest.
    m_edit->setTabChangesFocus(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Drops go to the dialog, which takes files as paths rather than file URLs.
    m_edit->setAcceptDrops(false);
    // The box is a scroll area whose viewport receives the drags, so it has to refuse them as well
    // before they reach the dialog.
    m_edit->viewport()->setAcceptDrops(false);
    // Lets eventFilter() see Ctrl+Enter before the box handles the key itself.
    m_edit->installEventFilter(this);
    // Room for a typical link, some fifty characters, and a few lines.
    m_edit->setMinimumSize(m_edit->fontMetrics().horizontalAdvance(QString(50, QLatin1Char('a'))),
                           m_edit->fontMetrics().lineSpacing() * 6);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &AddDownloadDialog::refresh);

    m_support = new QLabel(translated("add_support"), this);
    m_summary = new QLabel(this);
    m_invalidLines = new QLabel(this);
    // The label shows lines the user pasted; as plain text, any markup in them appears literally.
    m_invalidLines->setTextFormat(Qt::PlainText);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(files);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_support);
    layout->addWidget(m_summary);
    layout->addWidget(m_invalidLines);
    layout->addWidget(buildOptions());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!m_iniPath.empty()) {
        // A saved folder changes the field's text and so already runs refresh(); an empty one
        // changes nothing, which is one reason for the explicit call below.
        m_folder->setText(QString::fromStdString(SettingsFile(m_iniPath).readText(kFolderKey, "")));
    }
    setCategories(CategoryList::builtIns());
    // Brings the dialog to its state for an empty box: no summary, no list of invalid lines and
    // Confirm disabled.
    refresh();
    // The size must be settled before the centring below uses it. On a desktop 1920 wide, a dialog
    // 600 wide is moved to x = 960 - 300 = 660.
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QSize desktop = screen->geometry().size();
        move(desktop.width() / 2 - width() / 2, desktop.height() / 2 - height() / 2);
    }
    m_edit->setFocus();
}

// Switches the dialog to an engine elsewhere. Clearing the settings path keeps confirm() from
// saving a folder of that engine as this machine's, and the folder button goes off because it
// browses local folders; a path can still be typed. The name is appended to the current title, so
// a second call would append another.
void AddDownloadDialog::setRemoteEngine(const QString& name) {
    m_iniPath.clear();
    m_folder->clear();
    m_folder->setPlaceholderText(translated("add_folder_remote").arg(name));
    m_chooseFolder->setEnabled(false);
    setWindowTitle(windowTitle() + QStringLiteral(" \u2014 ") + name);
}

// Creates the option fields and returns their box for the constructor to place. It must run before
// anything calls refresh(), options() or setCategories(), which use these fields without checking
// them for null.
QWidget* AddDownloadDialog::buildOptions() {
    auto* box = new QGroupBox(translated("add_options"), this);
    auto* form = new QFormLayout(box);

    m_folder = new QLineEdit(box);
    m_folder->setPlaceholderText(translated("add_folder_default"));
    m_chooseFolder = new QPushButton(translated("add_choose_folder"), box);
    connect(m_chooseFolder, &QPushButton::clicked, this, &AddDownloadDialog::chooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_chooseFolder);
    form->addRow(translated("add_folder"), folderRow);
    // The form makes a label the buddy of a field that is a widget, but not of one that is a
    // layout, so the label's shortcut needs this to reach the folder field.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(folderRow))) {
        label->setBuddy(m_folder);
    }

    m_fileName = new QLineEdit(box);
    m_fileName->setPlaceholderText(translated("add_file_name_one_link"));
    form->addRow(translated("add_file_name"), m_fileName);

    m_category = new QComboBox(box);
    m_category->setObjectName(kCategoryBox);
    form->addRow(translated("add_category"), m_category);
    // Only a choice of the user's own settles the category: the box follows
    // the links until then.
    connect(m_category, &QComboBox::activated, this, [this] { m_categoryPicked = true; });

    m_startLater = new QCheckBox(translated("add_start_later"), box);
    m_startLater->setObjectName(kStartLaterBox);
    m_startTime =
        new StartTimeEdit(static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch()), box);
    m_startTime->setObjectName(kStartTimeEdit);
    m_startTime->setAccessibleName(m_startLater->text());
    // The check box starts unchecked and `toggled` reports only changes, so the first state is set
    // by hand.
    m_startTime->setEnabled(false);
    connect(m_startLater, &QCheckBox::toggled, m_startTime, &QWidget::setEnabled);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_startLater);
    startRow->addWidget(m_startTime, 1);
    form->addRow(translated("add_start"), startRow);
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(startRow))) {
        label->setBuddy(m_startLater);
    }

    m_connections = new QSpinBox(box);
    // 0 is the minimum, and a spin box shows its special text at the minimum: 0 reads as the
    // default, and options() passes it on as 0.
    m_connections->setRange(0, kMaxConnectionsPerServer);
    m_connections->setSpecialValueText(translated("add_connections_default"));
    form->addRow(translated("add_connections"), m_connections);

    m_referer = new QLineEdit(box);
    form->addRow(translated("add_referer"), m_referer);
    m_userAgent = new QLineEdit(box);
    form->addRow(translated("add_user_agent"), m_userAgent);
    m_cookie = new QLineEdit(box);
    form->addRow(translated("add_cookie"), m_cookie);

    m_optionsProblem = new QLabel(box);
    m_optionsProblem->setStyleSheet(QStringLiteral("color: #c0392b"));
    form->addRow(m_optionsProblem);

    // These texts go into the check in optionsProblem(), and the file name also into the category,
    // so each edit runs refresh() again.
    for (QLineEdit* edit : {m_folder, m_fileName, m_referer, m_userAgent, m_cookie}) {
        connect(edit, &QLineEdit::textChanged, this, &AddDownloadDialog::refresh);
    }
    return box;
}

// Reads the fields as they stand. The file name counts only when the batch holds exactly one link:
// with two, text left in the disabled field is ignored. `m_batch` must therefore match the links
// box, which refresh() sees to. `startAt` stays unset unless the start is to be later.
DownloadOptions AddDownloadDialog::options() const {
    DownloadOptions options;
    options.folder = fieldText(m_folder);
    if (m_batch.counts().links == 1) {
        options.fileName = fieldText(m_fileName);
    }
    options.referer = fieldText(m_referer);
    options.userAgent = fieldText(m_userAgent);
    options.cookie = fieldText(m_cookie);
    options.connectionsPerServer = m_connections->value();
    if (m_startLater->isChecked()) {
        options.startAt = m_startTime->chosenTime();
    }
    return options;
}

// The message for the first problem found, or an empty string when there is none. Folder, file
// name and headers are checked in that order, so with a bad folder and a bad cookie the user first
// hears of the folder. The three header fields share one message.
QString AddDownloadDialog::optionsProblem() const {
    const DownloadOptions chosen = options();
    // Each field on its own, so the user hears which one is wrong.
    DownloadOptions folder;
    folder.folder = chosen.folder;
    DownloadOptions fileName;
    fileName.fileName = chosen.fileName;
    DownloadOptions headers;
    headers.referer = chosen.referer;
    headers.userAgent = chosen.userAgent;
    headers.cookie = chosen.cookie;
    const std::pair<const DownloadOptions*, const char*> fields[] = {
        {&folder, "add_bad_folder"},
        {&fileName, "add_bad_file_name"},
        {&headers, "add_bad_header"}};
    for (const auto& [field, key] : fields) {
        if (checkDownloadOptions(*field)) {
            return translated(key);
        }
    }
    // Anything else the rules refuse, in their own words.
    if (const auto wrong = checkDownloadOptions(chosen)) {
        return QString::fromStdString(*wrong);
    }
    return {};
}

// Replaces the list and refills the box. A category the user picked is kept by its id if the new
// list still has it; otherwise the box goes back to following the links.
void AddDownloadDialog::setCategories(CategoryList list) {
    // Read before the box is cleared, since the id is gone afterwards.
    const QString chosen = m_category->currentData().toString();
    m_categories = std::move(list);
    {
        // Clearing and filling change the current entry several times; the box's signals stay
        // blocked until this inner block ends.
        const QSignalBlocker quiet(m_category);
        m_category->clear();
        for (const Category& category : m_categories.categories()) {
            m_category->addItem(CategoryNames::of(category), QString::fromStdString(category.id));
        }
    }
    const int kept = m_category->findData(chosen);
    // An entry that was chosen automatically is not kept: decideCategory() works it out anew from
    // the new list. findData() gives -1 for an id that is no longer there.
    if (m_categoryPicked && kept >= 0) {
        m_category->setCurrentIndex(kept);
    } else {
        m_categoryPicked = false;
    }
    decideCategory();
}

// The second member says whether the user settled the category; confirm() passes it on as well.
CategoryDecision AddDownloadDialog::category() const {
    if (!m_categoryPicked) {
        return m_decided;
    }
    return {m_category->currentData().toString().toStdString(), true};
}

// Works out the category from the first link alone, plus the file name when there is exactly one
// link. The decision is stored even after the user picked another, but then the box is left as it
// is.
void AddDownloadDialog::decideCategory() {
    CategorySubject subject;
    if (!m_batch.links().empty()) {
        subject.link = m_batch.links().front().text();
    }
    if (m_batch.counts().links == 1) {
        subject.fileName = fieldText(m_fileName);
    }
    // The qualified name is needed: inside the class, the method of the same name hides the free
    // function.
    m_decided = vexel::decideCategory(m_categories, subject);
    if (!m_categoryPicked) {
        // Setting the index from code does not emit `activated`, so this does not count as the
        // user's pick. An id the box does not hold gives index -1, which leaves nothing selected.
        m_category->setCurrentIndex(m_category->findData(QString::fromStdString(m_decided.id)));
    }
}

// Appends lines below what the box holds, starting a new line first when needed: "a" with "b" and
// "c" added becomes three lines. An empty list, as from a cancelled file dialog, changes nothing.
void AddDownloadDialog::addLines(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    QString text = m_edit->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    // Replacing the text emits `textChanged`, so refresh() runs from here. It also puts the cursor
    // at the start, hence the move to the end.
    m_edit->setPlainText(text + lines.join(QLatin1Char('\n')));
    m_edit->moveCursor(QTextCursor::End);
}

// Brings everything that depends on the input up to date, after each change of the links or of a
// text option. The batch must be parsed first: decideCategory() and optionsProblem() both read
// `m_batch`, and an old one would let them judge links that are no longer there.
void AddDownloadDialog::refresh() {
    m_batch = LinkBatch::parse(m_edit->toPlainText().toStdString());
    const BatchCounts counts = m_batch.counts();
    const bool anything = counts.links + counts.invalid + counts.repeated > 0;
    m_summary->setText(anything ? QString::fromStdString(batchSummary(counts)) : QString());
    m_summary->setVisible(anything);
    m_invalidLines->setText(invalidLinesText(m_batch));
    m_invalidLines->setVisible(counts.invalid > 0);
    // The same condition under which options() takes the file name, so the field is enabled just
    // when it counts.
    m_fileName->setEnabled(counts.links == 1);
    decideCategory();

    const QString problem = optionsProblem();
    m_optionsProblem->setText(problem);
    m_optionsProblem->setVisible(!problem.isEmpty());
    // Invalid or repeated lines do not block the dialog as long as one link remains; a problem
    // with the options does.
    m_confirm->setEnabled(counts.links > 0 && problem.isEmpty());
}

// Stores the result in `m_confirmed` before accept(), so whoever reacts to the acceptance finds it
// filled.
void AddDownloadDialog::confirm() {
    // Ctrl+Enter calls this directly, where a disabled button would not stop it.
    if (!m_confirm->isEnabled()) {
        return;
    }
    const DownloadOptions chosen = options();
    if (!m_iniPath.empty()) {
        // An empty folder is written too, so clearing the field also clears the folder offered
        // next time.
        SettingsFile(m_iniPath).writeText(kFolderKey, chosen.folder);
        ChosenFolders::remember(m_iniPath, chosen.folder);
    }
    // `this->` is needed because the local variable has the method's name.
    const CategoryDecision category = this->category();
    m_confirmed = Confirmed{m_batch, chosen, category.id, category.settled};
    accept();
}

void AddDownloadDialog::chooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, translated("add_folder"), m_folder->text());
    // Empty when the user cancelled; the field then keeps its text.
    if (!folder.isEmpty()) {
        m_folder->setText(folder);
    }
}

void AddDownloadDialog::chooseFiles() {
    addLines(
        QFileDialog::getOpenFileNames(this, translated("add_open_files"), QString(),
                                      QStringLiteral("Torrent, Metalink (*.torrent *.metalink)")));
}

// Returning true consumes the key, so the box adds no line for Ctrl+Enter. `Key_Enter` is the one
// on the number pad. Other events go on to the box.
bool AddDownloadDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter adds a line to the box; Ctrl+Enter confirms.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Qt delivers a drop only after the drag was accepted here, so content without links never reaches
// dropEvent().
void AddDownloadDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (carriesLinks(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

void AddDownloadDialog::dropEvent(QDropEvent* event) {
    addLines(droppedLinks(*event->mimeData()));
    event->acceptProposedAction();
}

// Closing the window discards a stored result, so that it is not taken for a confirmation.
void AddDownloadDialog::closeEvent(QCloseEvent* event) {
    m_confirmed.reset();
    QDialog::closeEvent(event);
}

}  // namespace vexel
