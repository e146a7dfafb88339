// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QGroupBox>

#include "core/settings/EngineProfileList.h"
#include "core/settings/EngineProfileStore.h"

class QListWidget;
class QPushButton;

namespace vexel {

class EngineProfileDialog;

// The "Engines" group of the settings dialog: the engines the user keeps,
// "This computer" first. Changes, secrets included, are kept here until
// apply(), so Cancel in the settings dialog drops them all. User-interface
// thread only.
class EngineListBox : public QGroupBox {
    Q_OBJECT

public:
    EngineListBox(EngineProfileStore& store, QWidget* parent = nullptr);

    const EngineProfileList& edited() const { return m_edited; }
    // Writes the list and the secrets; false when something was not saved.
    bool apply();

    // The buttons' handlers. Add and Edit open the profile dialog and
    // return at once.
    void addEngine();
    void editEngine();
    void removeEngine();

private:
    void refill(const std::string& selectId);
    void updateButtons();
    std::string selectedId() const;
    void openDialog(const EngineProfile& profile);
    void dialogAccepted(const EngineProfileDialog& dialog);

    EngineProfileStore& m_store;
    EngineProfileList m_edited;
    EngineProfileStore::SecretChanges m_secretChanges;

    QListWidget* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
};

}  // namespace vexel
