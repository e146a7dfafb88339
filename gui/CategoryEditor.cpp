// SPDX-License-Identifier: MIT
#include "gui/CategoryEditor.h"
#include <algorithm>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "core/downloads/CategoryFolders.h"

namespace vexel {

namespace {

// Edits the download categories through one set of fields that stands for whichever row of the
// list is selected. m_shownId names the category the fields belong to, and the take methods write
// the fields into m_list under that id. They have to run before the selection moves, the list is
// refilled or the result is read, because showSelected overwrites the fields. The edits live in
// m_list until text() hands them out; nothing here stores them elsewhere.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The fields show lists as "a, b, c" and take them back at the commas.
QString joined(const std::vector<std::string>& items) {
    QStringList texts;
    for (const std::string& item : items) {
        texts << qText(item);
    }
    return texts.join(QStringLiteral(", "));
}

// Keeps the typed order and cuts the blanks around each part: " mp4 , mkv" becomes "mp4" and
// "mkv". Whether a part is any good is left to CategoryList.
std::vector<std::string> split(const QString& text) {
    std::vector<std::string> items;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        items.push_back(item.trimmed().toStdString());
    }
    return items;
}

QPushButton* button(const char* name, const char* key, QWidget* parent) {
    auto* created = new QPushButton(translated(key), parent);
    created->setObjectName(name);
    // Enter belongs to the dialog: it runs Confirm whatever has focus.
    created->setAutoDefault(false);
    return created;
}

QLineEdit* field(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Starts hidden and without text; showError gives it both. Only the text colour is changed, the
// rest of the palette stays that of the parent.
QLabel* errorLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    label->setPalette(colours);
    label->hide();
    return label;
}

// The field as the list took it; untouched when it already shows that, so
// its view stays where it was.
void showTaken(QLineEdit* field, const QString& taken) {
    if (field->text() != taken) {
        field->setText(taken);
    }
}

// The buddy link lets a shortcut letter in the title move the focus to the field.
QLabel* titleOf(QWidget* field, const char* key, QWidget* parent) {
    auto* title = new QLabel(translated(key), parent);
    title->setBuddy(field);
    return title;
}

}  // namespace

CategoryEditor::CategoryEditor(QWidget* parent) : QWidget(parent) {
    // Made in tab order: the list and its buttons, then the selected one's
    // fields.
    m_sort = new QCheckBox(translated("category_sort"), this);
    m_sort->setObjectName(kSort);
    m_categories = new QListWidget(this);
    m_categories->setObjectName(kList);
    m_categories->setAccessibleName(translated("category_list"));
    m_add = button(kAdd, "category_add", this);
    m_remove = button(kRemove, "category_remove", this);
    m_name = field(kName, this);
    m_nameError = errorLabel(kNameError, this);
    m_extensions = field(kExtensions, this);
    m_extensions->setPlaceholderText(QStringLiteral("mp4, mkv"));
    m_sites = field(kSites, this);
    m_sites->setPlaceholderText(QStringLiteral("*.example.org, example.net"));
    m_folder = field(kFolder, this);
    m_chooseFolder = button(kChooseFolder, "add_choose_folder", this);
    m_folderError = errorLabel(kFolderError, this);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_remove);
    listButtons->addStretch();
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_categories, 1);
    listColumn->addLayout(listButtons);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_chooseFolder);
    auto* fields = new QGridLayout;
    fields->addWidget(titleOf(m_name, "category_name", this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(m_nameError, 1, 1);
    fields->addWidget(titleOf(m_extensions, "category_extensions", this), 2, 0);
    fields->addWidget(m_extensions, 2, 1);
    fields->addWidget(titleOf(m_sites, "category_sites", this), 3, 0);
    fields->addWidget(m_sites, 3, 1);
    fields->addWidget(titleOf(m_folder, "category_folder", this), 4, 0);
    fields->addLayout(folderRow, 4, 1);
    fields->addWidget(m_folderError, 5, 1);
    auto* note = new QLabel(translated("category_note"), this);
    note->setWordWrap(true);
    fields->addWidget(note, 6, 0, 1, 2);
    fields->setRowStretch(7, 1);
    fields->setColumnStretch(1, 1);
    // Room for a folder path and a few extensions.
    fields->setColumnMinimumWidth(1, 30 * fontMetrics().averageCharWidth());
    auto* body = new QHBoxLayout;
    body->addLayout(listColumn);
    body->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sort);
    layout->addLayout(body, 1);

    // The list already stands on the new row here while m_shownId still names the old category, so
    // takeFields stores the fields where they were typed. The other way round showSelected would
    // overwrite them first.
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] {
        takeFields();
        showSelected();
    });
    // editingFinished comes on Enter or when the focus leaves, not at each key. A field may be
    // taken again by takeFields afterwards; takeName and takeFolder return early when the text is
    // the stored one.
    connect(m_name, &QLineEdit::editingFinished, this, &CategoryEditor::takeName);
    connect(m_extensions, &QLineEdit::editingFinished, this, &CategoryEditor::takeExtensions);
    connect(m_sites, &QLineEdit::editingFinished, this, &CategoryEditor::takeSites);
    connect(m_folder, &QLineEdit::editingFinished, this, &CategoryEditor::takeFolder);
    connect(m_chooseFolder, &QPushButton::clicked, this, &CategoryEditor::chooseFolder);
    connect(m_add, &QPushButton::clicked, this, &CategoryEditor::addCategory);
    connect(m_remove, &QPushButton::clicked, this, &CategoryEditor::removeCategory);
    // The folder a category without one of its own goes to depends on this switch, so the greyed
    // path is worked out again.
    connect(m_sort, &QCheckBox::toggled, this, &CategoryEditor::showPlaceholder);
    fillList({});
}

void CategoryEditor::setValues(const std::string& text, bool sortByCategory) {
    m_shownText = text;
    m_list = CategoryList::fromText(text);
    // This may emit toggled and so run showPlaceholder while m_shownId still comes from the
    // replaced list. An id the new list lacks is caught there by the null check.
    m_sort->setChecked(sortByCategory);
    m_shownId.clear();
    // Selects the first row, which also sets m_shownId again.
    fillList({});
}

void CategoryEditor::setFolderPlaces(std::string downloadDir, std::string home) {
    m_downloadDir = std::move(downloadDir);
    m_home = std::move(home);
    showPlaceholder();
}

// Not const, because a field still being edited is taken in first. The lists are compared, not
// their texts: a stored text that reads as the same list comes back as it was, so confirming
// without an edit does not rewrite it.
std::string CategoryEditor::text() {
    takeFields();
    return m_list == CategoryList::fromText(m_shownText) ? m_shownText : m_list.toText();
}

bool CategoryEditor::sortByCategory() const {
    return m_sort->isChecked();
}

QString CategoryEditor::displayName(const Category& category) const {
    const Category* shipped = CategoryList::builtIns().find(category.id);
    if (shipped != nullptr && shipped->name == category.name) {
        return qText(translate("category_" + category.id));
    }
    return qText(category.name);
}

// Looked up anew at each call. A pointer from before a change of m_list is not to be used after
// it, which is why the take methods call this again once the list took a value. Null when no
// category has the id.
const Category* CategoryEditor::shown() const {
    return m_list.find(m_shownId);
}

void CategoryEditor::fillList(const std::string& selectId) {
    {
        // clear() and setCurrentRow would emit currentRowChanged, and takeFields would then run in
        // the middle of the refill. The block ends before the sizes are measured, and showSelected
        // is called by hand at the end.
        const QSignalBlocker quiet(m_categories);
        m_categories->clear();
        int selected = 0;
        for (const Category& category : m_list.categories()) {
            auto* item = new QListWidgetItem(displayName(category), m_categories);
            // Rows are matched by id, since the visible name may be a translation and changes with
            // a rename.
            item->setData(Qt::UserRole, qText(category.id));
            if (category.id == selectId) {
                // The item was appended by its constructor, so the third one sees a count of 3 and
                // is row 2. An id that matches nothing leaves row 0 selected.
                selected = m_categories->count() - 1;
            }
        }
        m_categories->setCurrentRow(selected);
    }
    // As wide as the longest name or the buttons under it, and tall enough
    // for the shipped list and a few more.
    const int names = m_categories->sizeHintForColumn(0) + 2 * m_categories->frameWidth() +
                      4 * fontMetrics().averageCharWidth();
    // The gap between the buttons counts as at least 6 pixels, whatever the style answers: 4 or a
    // negative spacing becomes 6, 9 stays 9.
    const int buttons =
        m_add->sizeHint().width() + m_remove->sizeHint().width() +
        std::max(6, style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                           Qt::Horizontal));
    m_categories->setFixedWidth(std::max(names, buttons));
    m_categories->setMinimumHeight(12 * m_categories->sizeHintForRow(0) +
                                   2 * m_categories->frameWidth());
    showSelected();
}

void CategoryEditor::showSelected() {
    const QListWidgetItem* item = m_categories->currentItem();
    m_shownId = item != nullptr ? item->data(Qt::UserRole).toString().toStdString() : "";
    const Category* category = shown();
    // An error belongs to the category whose edit was refused, so it goes when the fields move on.
    m_nameError->hide();
    m_folderError->hide();
    if (category == nullptr) {
        return;
    }
    // Each field from its start: a long list of extensions shows its first.
    for (const auto& [edit, text] : {std::pair{m_name, displayName(*category)},
                                     {m_extensions, joined(category->extensions)},
                                     {m_sites, joined(category->sites)},
                                     {m_folder, qText(category->folder)}}) {
        // setText does not emit editingFinished, so filling the fields does not start the take
        // methods.
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    m_remove->setEnabled(!category->builtIn);
    showPlaceholder();
}

void CategoryEditor::showPlaceholder() {
    const Category* category = shown();
    if (category == nullptr) {
        return;
    }
    // Without the download folder known, its name stands for it.
    const std::string downloadDir =
        m_downloadDir.empty() ? translate("category_download_folder") : m_downloadDir;
    // Works on a copy without its folder, so the path shown is the one that applies while the
    // field is empty, not the category's own. m_list is left as it is.
    Category withoutFolder = *category;
    withoutFolder.folder.clear();
    const CategoryFolders folders(downloadDir, m_sort->isChecked(), m_home);
    m_folder->setPlaceholderText(qText(folders.folderOf(withoutFolder)));
}

// The check up front matters for the extensions and sites, whose methods do not look for a
// category themselves.
void CategoryEditor::takeFields() {
    if (shown() == nullptr) {
        return;
    }
    takeName();
    takeExtensions();
    takeSites();
    takeFolder();
}

void CategoryEditor::takeName() {
    const Category* category = shown();
    // Compared with the shown name, not the stored one: an untouched field of a shipped category
    // may hold a translation, which would otherwise be taken as a rename.
    if (category == nullptr || m_name->text() == displayName(*category)) {
        return;
    }
    const QString typed = m_name->text().trimmed();
    // A name the list would take may still look like another one's name
    // in the user's language.
    bool taken = false;
    // The category itself is left out, so "music" can become "Music". The others are compared by
    // both their shown and their stored name.
    for (const Category& other : m_list.categories()) {
        taken = taken || (other.id != m_shownId &&
                          (displayName(other).compare(typed, Qt::CaseInsensitive) == 0 ||
                           qText(other.name).compare(typed, Qt::CaseInsensitive) == 0));
    }
    // rename is not tried once the name is found taken. Either way the list still has the old
    // name, which goes back into the field.
    if (taken || !m_list.rename(m_shownId, typed.toStdString())) {
        showError(m_nameError, taken ? "category_name_taken" : "category_name_refused");
        m_name->setText(displayName(*shown()));
        return;
    }
    m_nameError->hide();
    showTaken(m_name, displayName(*shown()));
    // Searched by id instead of using the current row: when the row has just changed, the current
    // one is already the next category.
    for (int row = 0; row < m_categories->count(); ++row) {
        QListWidgetItem* item = m_categories->item(row);
        if (item->data(Qt::UserRole).toString() == qText(m_shownId)) {
            item->setText(m_name->text());
        }
    }
    showPlaceholder();
}

void CategoryEditor::takeExtensions() {
    // The field is refilled from the list, so it shows what was kept: "mp4,mkv" comes back as
    // "mp4, mkv" if the list keeps both as given. When the list answers false the text stays as
    // typed.
    if (m_list.setExtensions(m_shownId, split(m_extensions->text()))) {
        showTaken(m_extensions, joined(shown()->extensions));
    }
}

void CategoryEditor::takeSites() {
    if (m_list.setSites(m_shownId, split(m_sites->text()))) {
        showTaken(m_sites, joined(shown()->sites));
    }
}

void CategoryEditor::takeFolder() {
    const Category* category = shown();
    const std::string typed = m_folder->text().trimmed().toStdString();
    // The null check has to come first, as the second half reads the category. After a refusal the
    // field holds the stored folder again, so the next call returns here and the error stays
    // visible.
    if (category == nullptr || typed == category->folder) {
        return;
    }
    if (!m_list.setFolder(m_shownId, typed)) {
        showError(m_folderError, "category_folder_refused");
        m_folder->setText(qText(shown()->folder));
        return;
    }
    m_folderError->hide();
    showTaken(m_folder, qText(typed));
}

void CategoryEditor::chooseFolder() {
    // An empty field opens the dialog at the greyed path, where the downloads would go.
    const QString start =
        m_folder->text().isEmpty() ? m_folder->placeholderText() : m_folder->text();
    const QString chosen =
        QFileDialog::getExistingDirectory(this, translated("category_folder"), start);
    if (!chosen.isEmpty()) {
        // Text set by the program emits no editingFinished, so the folder is taken by hand.
        m_folder->setText(chosen);
        takeFolder();
    }
}

void CategoryEditor::addCategory() {
    // fillList overwrites the fields, so what was typed for the old category is stored first.
    takeFields();
    const std::string first = translate("category_new_name");
    std::optional<std::string> id = m_list.add(first, {});
    // The bare name was the first try, so numbers start at 2: "name", "name 2", "name 3". The loop
    // relies on the list taking one of them in the end.
    for (int number = 2; !id; ++number) {
        id = m_list.add(first + " " + std::to_string(number), {});
    }
    fillList(*id);
    // With the whole name selected, typing replaces it at once.
    m_name->setFocus();
    m_name->selectAll();
}

void CategoryEditor::removeCategory() {
    takeFields();
    // Rows and categories() have the same order, since fillList adds one row for each category.
    // After row 2 is removed, index 2 is the one that followed it.
    const int row = m_categories->currentRow();
    if (!m_list.remove(m_shownId)) {
        return;
    }
    // The one that took its place, which is "Other" at the end at most.
    fillList(m_list.categories()[static_cast<std::size_t>(row)].id);
}

void CategoryEditor::showError(QLabel* error, const char* key) {
    error->setText(translated(key));
    error->show();
}

}  // namespace vexel
