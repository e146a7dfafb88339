// SPDX-License-Identifier: MIT
#include "gui/DownloadsSidePanel.h"
#include <algorithm>

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/CategoryNames.h"

namespace vexel {

namespace {

// Each item keeps its name and what it stands for; the shown text is the
// name and the count.
constexpr int kNameRole = Qt::UserRole;
// The status list keeps the DownloadFilter here as an int, the category list the category's id as
// a string, empty for all categories. The row number carries no meaning, so items are found by
// this value.
constexpr int kValueRole = Qt::UserRole + 1;

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

QListWidget* makeList(QWidget* parent, const char* name, const char* key) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(translated(key));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room between the items: a click needs no aim.
    list->setSpacing(2);
    return list;
}

// Giving the list to the constructor appends the item and makes the list its owner, so clear()
// deletes it. The item shows its bare name until showCounts() adds the number.
QListWidgetItem* addItem(QListWidget* list, const QString& name, const QVariant& value) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(kNameRole, name);
    item->setData(kValueRole, value);
    return item;
}

// Builds the text from the kept name, not from the shown text, so counts do not pile up: "Paused
// (3)" becomes "Paused (4)". Both values go into one arg() call, so a category name that holds
// "%2" is not itself filled in.
void setCount(QListWidgetItem* item, std::size_t count) {
    const QString text =
        QStringLiteral("%1 (%2)").arg(item->data(kNameRole).toString(),
                                      QLocale::system().toString(static_cast<qulonglong>(count)));
    if (item->text() != text) {
        item->setText(text);
    }
}

// Moves the highlight without the list's currentItemChanged, so the panel does not report a choice
// the user did not make here. `value` must have the type addItem() stored, int or string. With no
// match the current row stays as it is.
void select(QListWidget* list, const QVariant& value) {
    const QSignalBlocker quiet(list);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(kValueRole) == value) {
            list->setCurrentRow(i);
            return;
        }
    }
}

}  // namespace

DownloadsSidePanel::DownloadsSidePanel(QWidget* parent)
    : QWidget(parent),
      m_status(makeList(this, "downloadsStatusList", "downloads_side_status")),
      m_categories(makeList(this, "downloadsCategoryList", "downloads_side_categories")) {
    setObjectName(QStringLiteral("downloadsSidePanel"));
    addStatus("downloads_filter_all", DownloadFilter::All);
    addStatus("downloads_filter_active", DownloadFilter::Active);
    addStatus("downloads_filter_waiting", DownloadFilter::Waiting);
    addStatus("downloads_filter_paused", DownloadFilter::Paused);
    addStatus("downloads_filter_finished", DownloadFilter::Finished);
    addStatus("downloads_filter_failed", DownloadFilter::Failed);
    // Row 0 is All, as it was added first. The signals are connected further down, so filling the
    // lists reports no choice.
    m_status->setCurrentRow(0);
    setCategories(CategoryList::builtIns());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [key, list] : {std::pair{"downloads_side_status", m_status},
                                    std::pair{"downloads_side_categories", m_categories}}) {
        auto* title = new QLabel(translated(key), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setContentsMargins(2, 6, 2, 0);
        title->setBuddy(list);
        layout->addWidget(title);
        layout->addWidget(list, list == m_categories ? 2 : 0);
    }
    // The status list is as tall as its items, the categories take the rest.
    m_status->setFixedHeight((m_status->sizeHintForRow(0) + 2 * m_status->spacing()) *
                                 m_status->count() +
                             2 * m_status->frameWidth());
    showCounts();

    connect(m_status, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The current item is null when the list has none, and there is then no choice to pass on.
        if (item != nullptr) {
            emit statusChosen(static_cast<DownloadFilter>(item->data(kValueRole).toInt()));
        }
    });
    connect(m_categories, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item != nullptr) {
            emit categoryChosen(item->data(kValueRole).toString().toStdString());
        }
    });
}

QSize DownloadsSidePanel::sizeHint() const {
    // As wide as the longest text with a count of a few digits.
    const int texts = std::max(m_status->sizeHintForColumn(0), m_categories->sizeHintForColumn(0));
    // The column hint already covers the present texts; this leaves room for counts to grow. With
    // a spacing of 2 it is the width of four digits plus 8 pixels.
    const int room =
        fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 4 * m_status->spacing();
    return {texts + room, QWidget::sizeHint().height()};
}

// The filter is stored as an int because showStatus() looks it up as one.
void DownloadsSidePanel::addStatus(const char* key, DownloadFilter filter) {
    addItem(m_status, translated(key), static_cast<int>(filter));
}

void DownloadsSidePanel::setCategories(const CategoryList& list) {
    const QListWidgetItem* current = m_categories->currentItem();
    // Copied out before clear() below deletes the item that holds it.
    const QString chosen = current != nullptr ? current->data(kValueRole).toString() : QString();
    {
        // Emptying and refilling the list moves its current item; unblocked, that would be
        // reported as categoryChosen.
        const QSignalBlocker quiet(m_categories);
        m_categories->clear();
        addItem(m_categories, translated("downloads_category_all"), QString());
        for (const Category& category : list.categories()) {
            addItem(m_categories, CategoryNames::of(category), QString::fromStdString(category.id));
        }
    }
    // If "music" was chosen and the new list lacks it, the empty string selects the first row, all
    // categories. This happens without categoryChosen. The new items carry bare names, so the
    // counts must be written again.
    select(m_categories, list.find(chosen.toStdString()) != nullptr ? chosen : QString());
    showCounts();
}

void DownloadsSidePanel::setCounts(const DownloadCounts& counts) {
    if (counts == m_counts) {
        return;
    }
    m_counts = counts;
    showCounts();
}

void DownloadsSidePanel::showCounts() {
    for (int i = 0; i < m_status->count(); ++i) {
        QListWidgetItem* item = m_status->item(i);
        setCount(item,
                 m_counts.ofFilter(static_cast<DownloadFilter>(item->data(kValueRole).toInt())));
    }
    for (int i = 0; i < m_categories->count(); ++i) {
        QListWidgetItem* item = m_categories->item(i);
        // The empty id is the row for all categories, which shows the same total as the All
        // status.
        const std::string id = item->data(kValueRole).toString().toStdString();
        setCount(item,
                 id.empty() ? m_counts.ofFilter(DownloadFilter::All) : m_counts.ofCategory(id));
    }
}

// The window calls this when its filter box changes. Since select() is silent, the round from this
// panel to the box and back ends here.
void DownloadsSidePanel::showStatus(DownloadFilter filter) {
    select(m_status, static_cast<int>(filter));
}

void DownloadsSidePanel::showCategory(const std::string& id) {
    select(m_categories, QString::fromStdString(id));
}

}  // namespace vexel
