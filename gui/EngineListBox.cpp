// SPDX-License-Identifier: MIT
#include "gui/EngineListBox.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/EngineProfileDialog.h"

namespace vexel {

namespace {

// Lets the user add, edit and remove engines on a copy of the stored list, and hands the result to
// the store only in apply(). The copy, m_edited, is what counts: each accepted change goes into it
// first, and refill() then rebuilds the visible list from it. Items carry the profile's id, which
// leads from the selected item back to the profile. New secrets wait beside the copy, keyed by the
// same id.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

constexpr int kIdRole = Qt::UserRole;

}  // namespace

EngineListBox::EngineListBox(EngineProfileStore& store, QWidget* parent)
    : QGroupBox(translated("engines"), parent), m_store(store), m_edited(store.list()) {
    setObjectName("engines");
    m_list = new QListWidget(this);
    m_list->setObjectName("engineList");
    // A handful of engines at a glance; more scroll. The settings dialog
    // keeps its size for small screens.
    m_list->setFixedHeight(5 * m_list->fontMetrics().lineSpacing() + 2 * m_list->frameWidth());
    const auto button = [&](const char* key, const char* name) {
        auto* created = new QPushButton(translated(key), this);
        created->setObjectName(name);
        // Enter belongs to the settings dialog's Confirm.
        created->setAutoDefault(false);
        return created;
    };
    QPushButton* add = button("engine_add", "engineAdd");
    m_edit = button("engine_edit", "engineEdit");
    m_remove = button("engine_remove", "engineRemove");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* each : {add, m_edit, m_remove}) {
        buttons->addWidget(each);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &EngineListBox::addEngine);
    connect(m_edit, &QPushButton::clicked, this, &EngineListBox::editEngine);
    connect(m_remove, &QPushButton::clicked, this, &EngineListBox::removeEngine);
    connect(m_list, &QListWidget::currentRowChanged, this, &EngineListBox::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &EngineListBox::editEngine);
    // Comes last, since it updates the Edit and Remove buttons, which must exist by then.
    refill(EngineProfile::kLocalId);
}

bool EngineListBox::apply() {
    const bool saved = m_store.save(m_edited, m_secretChanges);
    m_secretChanges.clear();
    return saved;
}

// Clearing the list loses the selection, so the caller names the id to select again. If no profile
// has it, nothing is selected by this loop.
void EngineListBox::refill(const std::string& selectId) {
    m_list->clear();
    for (const EngineProfile& profile : m_edited.profiles()) {
        const QString name = profile.isLocal() ? translated("engine_this_computer")
                                               : QString::fromStdString(profile.name);
        auto* item = new QListWidgetItem(name, m_list);
        item->setData(kIdRole, QString::fromStdString(profile.id));
        if (profile.id == selectId) {
            m_list->setCurrentItem(item);
        }
    }
    updateButtons();
}

std::string EngineListBox::selectedId() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item != nullptr ? item->data(kIdRole).toString().toStdString() : std::string();
}

// Edit and Remove need a selected engine that is not the local one; with no selection the id is
// empty and find() is expected to give null.
void EngineListBox::updateButtons() {
    const EngineProfile* selected = m_edited.find(selectedId());
    const bool editable = selected != nullptr && !selected->isLocal();
    m_edit->setEnabled(editable);
    m_remove->setEnabled(editable);
}

void EngineListBox::addEngine() {
    openDialog(EngineProfile());
}

void EngineListBox::editEngine() {
    const EngineProfile* selected = m_edited.find(selectedId());
    // Checked again because a double click gets here even when the Edit button is disabled.
    if (selected != nullptr && !selected->isLocal()) {
        openDialog(*selected);
    }
}

void EngineListBox::removeEngine() {
    const std::string id = selectedId();
    if (!m_edited.remove(id)) {
        return;
    }
    // The store removes the secret of an engine that is no longer listed.
    m_secretChanges.erase(id);
    refill(EngineProfile::kLocalId);
}

void EngineListBox::openDialog(const EngineProfile& profile) {
    auto* dialog = new EngineProfileDialog(m_edited, profile, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's deletion on close is deferred to the event loop, so it can still be read while
    // accepted is handled.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { dialogAccepted(*dialog); });
    dialog->open();
}

void EngineListBox::dialogAccepted(const EngineProfileDialog& dialog) {
    EngineProfile entered = dialog.profile();
    // An empty id marks a new engine, as addEngine() passes; add() then supplies the id that the
    // secret and the selection below need. If the list refuses the profile, its secret is not kept
    // either.
    if (entered.id.empty()) {
        const auto id = m_edited.add(entered);
        if (!id) {
            return;
        }
        entered.id = *id;
    } else if (!m_edited.update(entered)) {
        return;
    }
    // Without a secret from the dialog, one already waiting for this engine stays as it is.
    if (const auto secret = dialog.secret()) {
        m_secretChanges[entered.id] = *secret;
    }
    refill(entered.id);
}

}  // namespace vexel
