// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "core/settings/EngineProfile.h"
#include "core/settings/EngineProfileList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QSpinBox;

namespace vexel {

// Adds or edits one remote engine. The secret is typed blind and never shown
// back: left empty while editing, the stored one stays. Saving an engine
// reached in clear over the network asks first. User-interface thread only.
class EngineProfileDialog : public QDialog {
    Q_OBJECT

public:
    // `list` is checked against for unique names; `profile` is a new one when
    // its id is empty.
    EngineProfileDialog(const EngineProfileList& list, EngineProfile profile,
                        QWidget* parent = nullptr);

    // What the user entered; valid once the dialog was accepted.
    const EngineProfile& profile() const { return m_profile; }
    // The new secret; nothing keeps the stored one.
    std::optional<std::string> secret() const;

    // The Save button's handler: checks the entries, asks about a plain
    // connection, then accepts.
    void save();

private:
    void buildControls();
    void updateTrustControls();
    void chooseCaFile();
    void forgetFingerprint();
    EngineProfile controlsToProfile() const;
    void askAboutPlainText();

    const EngineProfileList& m_list;
    EngineProfile m_profile;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_secret = nullptr;
    QCheckBox* m_tls = nullptr;
    QComboBox* m_trust = nullptr;
    QLineEdit* m_caFile = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_fingerprint = nullptr;
    QPushButton* m_forget = nullptr;
    QLabel* m_problem = nullptr;
};

}  // namespace vexel
